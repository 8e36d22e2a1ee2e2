#include "platform/mixed_clipboard.h"

#include "platform/clipboard_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vexlo {
namespace {

const QString text_separator = QStringLiteral("<div><br></div>");

bool is_regular_file(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString text_part(const QString& text)
{
    return QStringLiteral("<div style=\"white-space:pre-wrap;margin:8px 0\">") + escape_html(text)
        + QStringLiteral("</div>");
}

QString image_part(const QString& path, const QString& mime_type)
{
    QString source;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            source = QStringLiteral("data:") + mime_type + QStringLiteral(";base64,")
                + QString::fromLatin1(bytes.toBase64());
    }
    if (source.isEmpty())
        source = QUrl::fromLocalFile(path).toString();
    return QStringLiteral("<div style=\"margin:8px 0\"><img alt=\"") + escape_html(QFileInfo(path).fileName())
        + QStringLiteral("\" src=\"") + escape_html(source)
        + QStringLiteral("\" style=\"max-width:100%;height:auto\"></div>");
}

} // namespace

QString escape_html(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#x27;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString image_mime_type(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (suffix == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (suffix == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    return {};
}

std::unique_ptr<QMimeData> build_mixed_clipboard_mime(
    const QStringList& paths, const QString& text_payload, const QList<ClipboardPart>& ordered_parts)
{
    auto mime = std::make_unique<QMimeData>();
    QStringList files;
    for (const QString& path : paths) {
        if (is_regular_file(path))
            files.append(path);
    }
    if (!files.isEmpty() && text_payload.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& path : files)
            urls.append(QUrl::fromLocalFile(path));
        set_clipboard_file_urls(*mime, urls);
    }
    if (!text_payload.isEmpty())
        mime->setText(text_payload);

    QStringList images;
    for (const QString& path : files) {
        if (!image_mime_type(path).isEmpty())
            images.append(path);
    }
    if (text_payload.isEmpty() && images.isEmpty())
        return mime;

    QString html = QStringLiteral("<div style=\"font-family:Segoe UI,Arial,sans-serif\">");
    if (!ordered_parts.isEmpty()) {
        QString previous_kind;
        for (const ClipboardPart& part : ordered_parts) {
            if (part.first == QLatin1String("text")) {
                if (previous_kind == QLatin1String("text"))
                    html += text_separator;
                html += text_part(part.second);
            } else if (part.first == QLatin1String("image")) {
                const QString type = image_mime_type(part.second);
                if (!type.isEmpty() && is_regular_file(part.second))
                    html += image_part(part.second, type);
            }
            previous_kind = part.first;
        }
    } else {
        if (!text_payload.isEmpty())
            html += text_part(text_payload);
        for (const QString& path : images)
            html += image_part(path, image_mime_type(path));
    }
    html += QStringLiteral("</div>");
    mime->setHtml(html);
    return mime;
}

} // namespace vexlo
