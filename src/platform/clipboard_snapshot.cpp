#include "platform/clipboard_snapshot.h"

#include "platform/clipboard_reader.h"

#include <QClipboard>
#include <QPointer>

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>

namespace vexlo {
namespace {

// Formats read for images, best first; any other image type Qt can decode follows.
const char* const preferred_image_formats[]
    = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/gif", "image/webp", "image/tiff"};

QStringList image_formats_of(const QStringList& formats)
{
    QStringList ordered;
    for (const char* name : preferred_image_formats) {
        if (formats.contains(QLatin1String(name)))
            ordered.append(QLatin1String(name));
    }
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/")) && !ordered.contains(format)
            && readable.contains(format.toLatin1()))
            ordered.append(format);
    }
    return ordered;
}

} // namespace

QStringList content_formats(const QStringList& formats)
{
    QStringList out;
    for (const QString& format : formats) {
        // MIME types have a slash; the one exception that matters is the password managers' hint.
        if ((format.contains(QLatin1Char('/')) || format == QLatin1String("x-kde-passwordManagerHint"))
            && !out.contains(format))
            out.append(format);
    }
    return out;
}

std::unique_ptr<QMimeData> copy_clipboard_content(const QMimeData& source, int patience_ms)
{
    QElapsedTimer clock;
    clock.start();
    auto copy = std::make_unique<QMimeData>();
    const QStringList formats = content_formats(source.formats());
    const auto patient = [&] { return clock.elapsed() < patience_ms; };

    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    if (formats.contains(hint)) {
        copy->setData(hint, source.data(hint));
        if (copy->data(hint).trimmed() == "secret")
            return copy; // nothing else of a secret is read into this process
    }

    for (const char* name : {"text/uri-list", "x-special/gnome-copied-files", "x-special/mate-copied-files"}) {
        const QString format = QLatin1String(name);
        if (patient() && formats.contains(format)) {
            const QByteArray data = source.data(format);
            if (!data.isEmpty()) {
                copy->setData(format, data);
                break;
            }
        }
    }

    bool has_image = false;
    for (const QString& format : image_formats_of(formats)) {
        if (!patient())
            break;
        const QImage image = QImage::fromData(source.data(format));
        if (!image.isNull()) {
            copy->setImageData(image);
            has_image = true;
            break;
        }
    }
    if (!has_image && patient() && formats.contains(QLatin1String("application/x-qt-image"))) {
        // Windows hands its bitmaps to Qt only in decoded form.
        const QImage image = qvariant_cast<QImage>(source.imageData());
        if (!image.isNull()) {
            copy->setImageData(image);
            has_image = true;
        }
    }

    bool has_text = false;
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("text/plain"))) {
            has_text = true;
            break;
        }
    }
    if (has_text && patient())
        copy->setText(source.text());

    if (!has_image && patient() && formats.contains(QLatin1String("text/html")))
        copy->setHtml(source.html());
    return copy;
}

namespace {

class QtClipboardReader : public ClipboardReader {
public:
    explicit QtClipboardReader(QClipboard* clipboard)
        : _clipboard(clipboard)
    {
    }

    void read(Done done) override
    {
        const QMimeData* live = _clipboard ? _clipboard->mimeData() : nullptr;
        done(live ? copy_clipboard_content(*live) : std::make_unique<QMimeData>());
    }

private:
    QPointer<QClipboard> _clipboard;
};

} // namespace

std::unique_ptr<ClipboardReader> make_qt_clipboard_reader(QClipboard* clipboard)
{
    return std::make_unique<QtClipboardReader>(clipboard);
}

} // namespace vexlo
