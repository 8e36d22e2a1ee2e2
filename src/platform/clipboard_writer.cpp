#include "platform/clipboard_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

namespace vexlo {

ClipboardWriter::ClipboardWriter(QObject* parent)
    : QObject(parent)
{
    _reset_timer.setSingleShot(true);
    _reset_timer.setInterval(ignore_reset_ms);
    connect(&_reset_timer, &QTimer::timeout, this, [this] { _ignore_clipboard = false; });
}

ClipboardWriter::~ClipboardWriter() = default;

void ClipboardWriter::arm()
{
    _reset_timer.stop();
    _ignore_clipboard = true;
}

bool ClipboardWriter::finish(bool written, IgnoreReset reset)
{
    if (!written) {
        _ignore_clipboard = false;
        return false;
    }
    if (reset == IgnoreReset::after_delay)
        _reset_timer.start();
    return true;
}

bool ClipboardWriter::write_mime(std::unique_ptr<QMimeData> mime, IgnoreReset reset)
{
    if (!mime)
        return false;
    arm();
    return finish(put_mime(std::move(mime)), reset);
}

bool ClipboardWriter::write_text(const QString& text, const QString& html, IgnoreReset reset)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    if (!html.isEmpty())
        mime->setHtml(html);
    return write_mime(std::move(mime), reset);
}

bool ClipboardWriter::write_image(const QImage& image, IgnoreReset reset)
{
    if (image.isNull())
        return false;
    auto mime = std::make_unique<QMimeData>();
    mime->setImageData(image);
    return write_mime(std::move(mime), reset);
}

bool ClipboardWriter::write_files(const QStringList& paths, const QString& text, IgnoreReset reset)
{
    if (paths.isEmpty())
        return false;
    QStringList absolute;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath();
        absolute.append(QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved));
    }
    arm();
    return finish(put_files(absolute, text), reset);
}

bool ClipboardWriter::consume_own_change()
{
    if (!_ignore_clipboard)
        return false;
    _ignore_clipboard = false;
    _reset_timer.stop();
    return true;
}

void ClipboardWriter::reset_clipboard_ignore()
{
    _reset_timer.stop();
    _ignore_clipboard = false;
}

} // namespace vexlo
