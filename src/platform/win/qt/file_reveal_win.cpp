// Joins the Qt-free Explorer start to the program's file reveal.

#include "platform/file_reveal.h"
#include "win_process.h"

#include <QDir>
#include <QFileInfo>

namespace vexlo {
namespace {

class WinFileReveal : public FileReveal {
public:
    bool available() const override { return true; }

    bool reveal(const QString& path) override
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        return win::reveal_in_explorer(QDir::toNativeSeparators(info.absoluteFilePath()).toStdWString()) == 0;
    }
};

} // namespace

std::unique_ptr<FileReveal> open_file_reveal()
{
    return std::make_unique<WinFileReveal>();
}

} // namespace vexlo
