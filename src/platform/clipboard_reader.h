#pragma once

#include <QMimeData>

#include <functional>
#include <memory>

class QClipboard;

namespace vexlo {

// Copies the content of the system clipboard out of its owner, for capture.
class ClipboardReader {
public:
    using Done = std::function<void(std::unique_ptr<QMimeData> content)>;

    virtual ~ClipboardReader() = default;
    // Starts copying the content the clipboard holds now. `done` runs once, on this thread, with the copy
    // (empty when there is nothing or the owner did not answer in time); the copies of successive calls
    // arrive in the order of the calls. It may run before `read` returns.
    virtual void read(Done done) = 0;
};

// Reads through Qt's clipboard, synchronously (copy_clipboard_content).
std::unique_ptr<ClipboardReader> make_qt_clipboard_reader(QClipboard* clipboard);

// The best reader of this platform: on X11 one that asks the owner for all formats at once on a
// connection of its own and never blocks; elsewhere Qt's.
std::unique_ptr<ClipboardReader> open_clipboard_reader(QClipboard* clipboard);

} // namespace vexlo
