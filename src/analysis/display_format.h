#pragma once

// Display texts for sizes, times and default names, as cards, the quick-paste popup and progress displays
// show them. None of them changes stored data.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vexlo {

// A byte count in "Б", "КБ", "МБ" or "ГБ" ("512 Б", "1.5 КБ"); absent counts as 0.
QString format_bytes(std::optional<double> value);
// A byte count in mebibytes with one decimal ("0.0 МБ").
QString format_mb(double value);

// Card time of an epoch-seconds time stamp: "09:05" today, "Вчера" for yesterday, else "3 мая".
QString format_card_time(double value);
// The same against a given current time, both read in `zone`.
QString format_card_time(double value, const QDateTime& now, const QTimeZone& zone);

// "Изображение_2024-03-05_14-07-09.png" for an image created at `created` (epoch seconds, local time).
QString image_display_name(double created, const QString& suffix = QStringLiteral(".png"));
QString image_display_name(double created, const QString& suffix, const QTimeZone& zone);

// Zero-width spaces every `chunk_size` characters in runs longer than that, so long tokens can wrap.
QString soft_wrap_long_tokens(const QString& value, int chunk_size = 14);

// The Russian noun form that goes with a count: `one` for 1, 21, 101…, `few` for 2–4, 22–24…, `many` for
// 0, 5–20, 25–30, 111… ("1 элемент", "2 элемента", "5 элементов").
const QString& russian_plural(qint64 count, const QString& one, const QString& few, const QString& many);
// The count followed by its noun form: "21 элемент".
QString russian_count(qint64 count, const QString& one, const QString& few, const QString& many);

} // namespace vexlo
