// On X11 Qt's clipboard offers every format of a record under the names other programs ask for (text
// under UTF8_STRING, STRING and text/plain, images as PNG and the other image types, URL lists), and
// answers them from the event loop without blocking. Some programs ask for UTF-8 text only under the
// MIME name with its charset, which Qt does not offer by itself: it is added beside the plain text.

#include "platform/qt_clipboard_writer.h"

#include <QMimeData>

namespace vexlo {
namespace {

class X11ClipboardWriter : public QtClipboardWriter {
public:
    using QtClipboardWriter::QtClipboardWriter;

protected:
    bool put_mime(std::unique_ptr<QMimeData> mime) override
    {
        const QString utf8_text = QStringLiteral("text/plain;charset=utf-8");
        if (mime->hasText() && !mime->hasFormat(utf8_text))
            mime->setData(utf8_text, mime->text().toUtf8());
        return QtClipboardWriter::put_mime(std::move(mime));
    }
};

} // namespace

std::unique_ptr<ClipboardWriter> open_clipboard_writer(QClipboard* clipboard)
{
    return std::make_unique<X11ClipboardWriter>(clipboard);
}

} // namespace vexlo
