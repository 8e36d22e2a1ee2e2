#include "analysis/display_format.h"

#include "analysis/scan_util.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vexlo {

namespace {

constexpr std::array<const char16_t*, 12> month_abbreviations
    = {u"янв", u"фев", u"мар", u"апр", u"мая", u"июн", u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};

constexpr char32_t zero_width_space = 0x200B;

// Time stamps that no calendar date can hold are shown as nothing rather than as a made-up date.
std::optional<QDateTime> local_time(double value, const QTimeZone& zone)
{
    const double msecs = std::round(value * 1000.0);
    if (!std::isfinite(msecs) || std::fabs(msecs) > 8.64e18)
        return std::nullopt;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), zone);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// printf's "%.1f" (exact binary value, ties to even: 1.25 gives "1.2"), with "." whatever the locale.
QString one_decimal(double value)
{
    std::array<char, 400> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

QString format_bytes(std::optional<double> value)
{
    static constexpr std::array<const char16_t*, 4> units = {u"Б", u"КБ", u"МБ", u"ГБ"};
    double size = value.value_or(0.0);
    if (!std::isfinite(size))
        size = 0.0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const QString unit = QString::fromUtf16(units[i]);
        if (size < 1024 || i + 1 == units.size()) {
            if (i == 0)
                return QString::number(static_cast<qint64>(size)) + QLatin1Char(' ') + unit;
            return one_decimal(size) + QLatin1Char(' ') + unit;
        }
        size /= 1024;
    }
    Q_UNREACHABLE();
}

QString format_mb(double value)
{
    return one_decimal(value / 1048576.0) + QStringLiteral(" МБ");
}

QString format_card_time(double value)
{
    return format_card_time(value, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

QString format_card_time(double value, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<QDateTime> time = local_time(value, zone);
    if (!time)
        return {};
    const QDate date = time->date();
    const QDate today = now.toTimeZone(zone).date();
    if (date == today)
        return time->toString(QStringLiteral("HH:mm"));
    if (date == today.addDays(-1))
        return QStringLiteral("Вчера");
    return QString::number(date.day()) + QLatin1Char(' ') + QString::fromUtf16(month_abbreviations[date.month() - 1]);
}

QString image_display_name(double created, const QString& suffix)
{
    return image_display_name(created, suffix, QTimeZone::systemTimeZone());
}

QString image_display_name(double created, const QString& suffix, const QTimeZone& zone)
{
    static const QStringList known = {QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg"),
        QStringLiteral(".png"), QStringLiteral(".jpeg"), QStringLiteral(".webp")};
    QString extension = suffix.toLower();
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    if (!known.contains(extension))
        extension = QStringLiteral(".png");
    const std::optional<QDateTime> time = local_time(created, zone);
    const QString stamp
        = time ? time->toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) : QStringLiteral("0000-00-00_00-00-00");
    return QStringLiteral("Изображение_") + stamp + extension;
}

QString soft_wrap_long_tokens(const QString& value, int chunk_size)
{
    if (chunk_size < 1)
        return value;
    const std::u32string text = scan::code_points(value);
    const auto chunk = static_cast<std::size_t>(chunk_size);
    std::u32string result;
    result.reserve(text.size() + text.size() / chunk + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        const bool space = scan::is_space(text[i]);
        std::size_t end = i;
        while (end < text.size() && scan::is_space(text[end]) == space)
            ++end;
        if (space || end - i <= chunk) {
            result.append(text, i, end - i);
        } else {
            std::size_t in_piece = 0;
            for (std::size_t k = i; k < end; ++k) {
                if (text[k] == zero_width_space)
                    continue;
                if (in_piece == chunk) {
                    result.push_back(zero_width_space);
                    in_piece = 0;
                }
                result.push_back(text[k]);
                ++in_piece;
            }
        }
        i = end;
    }
    return QString::fromUcs4(result.data(), static_cast<qsizetype>(result.size()));
}

const QString& russian_plural(qint64 count, const QString& one, const QString& few, const QString& many)
{
    const qint64 n = count < 0 ? -count : count;
    const qint64 last_two = n % 100;
    const qint64 last = n % 10;
    if (last_two >= 11 && last_two <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString russian_count(qint64 count, const QString& one, const QString& few, const QString& many)
{
    return QString::number(count) + QLatin1Char(' ') + russian_plural(count, one, few, many);
}

} // namespace vexlo
