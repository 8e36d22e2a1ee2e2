#include "platform/qt_clipboard_writer.h"

#include "platform/clipboard_files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace vexlo {

QtClipboardWriter::QtClipboardWriter(QClipboard* clipboard, QObject* parent)
    : ClipboardWriter(parent)
    , _clipboard(clipboard ? clipboard : QGuiApplication::clipboard())
{
}

bool QtClipboardWriter::put_mime(std::unique_ptr<QMimeData> mime)
{
    if (!_clipboard)
        return false;
    _clipboard->setMimeData(mime.release()); // the clipboard owns the record from here on
    return true;
}

bool QtClipboardWriter::put_files(const QStringList& absolute_paths, const QString& text)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : absolute_paths)
        urls.append(QUrl::fromLocalFile(path));
    set_clipboard_file_urls(*mime, urls);
    if (!text.isEmpty())
        mime->setText(text);
    return put_mime(std::move(mime));
}

} // namespace vexlo
