#pragma once

// Display helpers of the analysis library. Until that library provides them, minimal stand-ins with the same
// results for the inputs the widgets pass keep the widgets buildable.

#if __has_include("analysis/display_format.h")
#include "analysis/display_format.h"
#else
#include <QDateTime>
#include <QString>

#include <cmath>
#include <optional>

namespace vexlo {

inline QString format_bytes(std::optional<double> value)
{
    double size = value.value_or(0);
    static const char* const units[] = {"Б", "КБ", "МБ", "ГБ"};
    for (int i = 0; i < 4; ++i) {
        if (size < 1024 || i == 3) {
            if (i == 0)
                return QStringLiteral("%1 Б").arg(qint64(std::trunc(size)));
            return QString::asprintf("%.1f ", size) + QString::fromUtf8(units[i]);
        }
        size /= 1024;
    }
    return {};
}

inline QString format_mb(double value) { return QString::asprintf("%.1f ", value / 1048576) + QStringLiteral("МБ"); }

inline QString format_card_time(double value)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(value * 1000));
    const QDate today = QDate::currentDate();
    if (when.date() == today)
        return when.toString(QStringLiteral("HH:mm"));
    if (when.date() == today.addDays(-1))
        return QStringLiteral("Вчера");
    return when.toString(QStringLiteral("d MMM"));
}

inline QString image_display_name(double created, const QString& suffix = QStringLiteral(".png"))
{
    QString ext = suffix.toLower();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    static const QStringList known = {".bmp", ".gif", ".jpg", ".png", ".jpeg", ".webp"};
    if (!known.contains(ext))
        ext = QStringLiteral(".png");
    return QStringLiteral("Изображение_")
        + QDateTime::fromMSecsSinceEpoch(qint64(created * 1000)).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + ext;
}

inline QString soft_wrap_long_tokens(const QString& value, int = 14) { return value; }

}  // namespace vexlo
#endif

#if __has_include("analysis/code_highlight.h")
#include "analysis/code_highlight.h"
#else
namespace vexlo {
inline QString highlighted_code_html(const QString& value, const QString&) { return value.toHtmlEscaped(); }
}  // namespace vexlo
#endif
