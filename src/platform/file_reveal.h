#pragma once

#include <QString>

#include <memory>

namespace vexlo {

// Shows a file in the desktop's file manager, its folder open and the file selected.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    virtual bool available() const = 0;
    // Asks the file manager to show the file and returns at once; false (and nothing done) when the path
    // is not an existing file. Linux: org.freedesktop.FileManager1.ShowItems over the session bus, else
    // the folder opened with the desktop's default handler. Windows: Explorer with "/select,".
    virtual bool reveal(const QString& path) = 0;
};

// The revealer of this platform; never null.
std::unique_ptr<FileReveal> open_file_reveal();

} // namespace vexlo
