// On X11 Qt's clipboard offers every format of a record under the names other programs ask for (text
// under UTF8_STRING, STRING and text/plain, images as PNG and the other image types, URL lists), and
// answers them from the event loop without blocking.

#include "platform/qt_clipboard_writer.h"

namespace vexlo {

std::unique_ptr<ClipboardWriter> open_clipboard_writer(QClipboard* clipboard)
{
    return std::make_unique<QtClipboardWriter>(clipboard);
}

} // namespace vexlo
