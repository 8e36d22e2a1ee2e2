#include "ui/clip_card_texts.h"

#include "analysis/display_format.h"

#include <QFileInfo>
#include <QStringList>

namespace vexlo {

namespace {

const QString middle_dot = QStringLiteral("·");

QString without_spaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

bool is_code_item(const ClipItem& item)
{
    return item.kind == ClipKind::text && item.category == QLatin1String("code");
}

int card_height(const ClipItem& item, ViewMode view_mode, bool compact_image)
{
    const bool list = view_mode == ViewMode::list;
    if (is_code_item(item))
        return list ? 106 : 170;
    if (item.kind == ClipKind::image)
        return list ? 82 : (compact_image ? 140 : 160);
    return list ? 90 : 132;
}

int card_preview_limit(const ClipItem& item, ViewMode view_mode)
{
    if (is_code_item(item))
        return 720;
    return view_mode == ViewMode::list ? 150 : 280;
}

qsizetype character_count(const QString& text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

CardPreview cut_card_preview(const QString& text, int limit)
{
    qsizetype characters = 0;
    qsizetype end = 0;
    while (end < text.size() && characters < limit) {
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
        ++characters;
    }
    if (end >= text.size())
        return {text, false};
    QString preview = text.left(end);
    while (!preview.isEmpty() && preview.back().isSpace())
        preview.chop(1);
    preview += QChar(0x2026);
    return {preview, true};
}

QString file_name_suffix(const QString& name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(slash + 1);
    qsizetype start = 0;
    while (start < base.size() && base.at(start) == QLatin1Char('.'))
        ++start;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot > start ? base.mid(dot + 1) : QString();
}

QString card_device_name(const ClipItem& item)
{
    if (!item.source_device.isEmpty())
        return item.source_device;
    const QString computer = qEnvironmentVariable("COMPUTERNAME");
    return computer.isEmpty() ? QStringLiteral("Этот компьютер") : computer;
}

QString card_time_line(const ClipItem& item)
{
    return format_card_time(item.created) + QStringLiteral("  ·  ") + card_device_name(item);
}

QString attachment_display_name(const ClipItem& item)
{
    if (!item.original_name.isEmpty())
        return item.original_name;
    const QString file_name = QFileInfo(item.content).fileName();
    if (!file_name.isEmpty())
        return file_name;
    if (!item.content.isEmpty())
        return item.content;
    return QStringLiteral("Файл");
}

QString attachment_extension(const QString& name)
{
    const QString suffix = file_name_suffix(name);
    return suffix.isEmpty() ? QStringLiteral(".FILE") : QLatin1Char('.') + suffix.toUpper();
}

QString attachment_meta(const ClipItem& item)
{
    const QString extension = attachment_extension(attachment_display_name(item));
    if (item.size_bytes <= 0)
        return extension;
    return without_spaces(format_bytes(double(item.size_bytes))) + middle_dot + extension;
}

QString image_extension(const QString& path)
{
    const QString suffix = file_name_suffix(path);
    return suffix.isEmpty() ? QStringLiteral(".IMG") : QLatin1Char('.') + suffix.toUpper();
}

QString image_meta(int width, int height, qint64 file_size, const QString& extension)
{
    return QStringLiteral("%1×%2").arg(width).arg(height) + middle_dot + without_spaces(format_bytes(double(file_size)))
        + middle_dot + extension;
}

QSize image_thumbnail_box(ViewMode view_mode, bool compact_image)
{
    if (view_mode == ViewMode::list)
        return QSize(62, 44);
    return compact_image ? QSize(132, 62) : QSize(230, 82);
}

} // namespace vexlo
