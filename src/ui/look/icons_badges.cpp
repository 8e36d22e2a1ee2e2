#include "ui/look/icons.h"
#include "ui/look/icons_internal.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace vexlo {
namespace {

// 3 × 5 glyphs, five rows of three bits each, top to bottom.
const QHash<QChar, const char*>& pixel_font()
{
    static const QHash<QChar, const char*> font = {
        {'A', "010101111101101"},
        {'B', "110101110101110"},
        {'C', "011100100100011"},
        {'D', "110101101101110"},
        {'E', "111100110100111"},
        {'F', "111100110100100"},
        {'G', "011100101101011"},
        {'H', "101101111101101"},
        {'I', "111010010010111"},
        {'J', "001001001101010"},
        {'K', "101101110101101"},
        {'L', "100100100100111"},
        {'M', "101111111101101"},
        {'N', "101111111111101"},
        {'O', "010101101101010"},
        {'P', "110101110100100"},
        {'Q', "010101101111011"},
        {'R', "110101110101101"},
        {'S', "011100010001110"},
        {'T', "111010010010010"},
        {'U', "101101101101111"},
        {'V', "101101101101010"},
        {'W', "101101111111101"},
        {'X', "101101010101101"},
        {'Y', "101101010010010"},
        {'Z', "111001010100111"},
        {'0', "111101101101111"},
        {'1', "010110010010111"},
        {'2', "110001010100111"},
        {'3', "110001010001110"},
        {'4', "101101111001001"},
        {'5', "111100110001110"},
        {'6', "011100111101111"},
        {'7', "111001010010010"},
        {'8', "111101111101111"},
        {'9', "111101111001110"},
    };
    return font;
}

struct BadgeColours {
    QColor foreground;
    QColor background;
};

BadgeColours file_type_colours(const QString& extension)
{
    static const QHash<QString, BadgeColours> palette = [] {
        QHash<QString, BadgeColours> made;
        const auto add = [&made](std::initializer_list<const char*> extensions, const char* fg, const char* bg) {
            for (const char* name : extensions)
                made.insert(QString::fromLatin1(name), {QColor(fg), QColor(bg)});
        };
        add({"pdf"}, "#EF4444", "#FDE8EA");
        add({"zip", "rar", "7z"}, "#F59E0B", "#FFF1D6");
        add({"doc", "docx"}, "#3B82F6", "#E6F0FF");
        add({"xls", "xlsx"}, "#22A06B", "#E5F7ED");
        add({"ppt", "pptx"}, "#F97316", "#FFF0E6");
        add({"txt", "md"}, "#7C5CFC", "#EEE9FF");
        add({"py", "js", "json", "html"}, "#4F6BED", "#E9EDFF");
        add({"exe", "msi"}, "#64748B", "#E9EDF2");
        return made;
    }();
    return palette.value(extension, {QColor("#64748B"), QColor("#EEF0F4")});
}

BadgeColours content_type_colours(const QString& kind)
{
    if (kind == QLatin1String("text"))
        return {QColor("#7657F6"), QColor("#EEE9FF")};
    if (kind == QLatin1String("code"))
        return {QColor("#5F49E8"), QColor("#E9E7FF")};
    if (kind == QLatin1String("image"))
        return {QColor("#35A853"), QColor("#E4F7E8")};
    return {QColor("#64748B"), QColor("#EEF0F4")};
}

} // namespace

const char* pixel_glyph(QChar glyph)
{
    return pixel_font().value(glyph, nullptr);
}

QString badge_text(const QString& label)
{
    QString text;
    for (const QChar character : label.toUpper()) {
        if (text.size() == 4)
            break;
        if (pixel_glyph(character))
            text += character;
    }
    return text.isEmpty() ? QStringLiteral("FILE") : text;
}

void draw_icon_extension_label(
    QPainter& painter, const QString& label, const QRectF& badge, const QColor& color, int icon_size)
{
    const QString text = badge_text(label);
    const qreal unit = std::max(1.0, std::floor(0.052 * icon_size));
    const qreal width = (4 * text.size() - 1) * unit;
    const qreal height = 5 * unit;
    const QPointF origin(badge.center().x() - width / 2, badge.center().y() - height / 2);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int index = 0; index < text.size(); ++index) {
        const char* rows = pixel_glyph(text[index]);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (rows[row * 3 + column] == '1')
                    painter.drawRect(
                        QRectF(origin.x() + (index * 4 + column) * unit, origin.y() + row * unit, unit, unit));
    }
    painter.restore();
}

QIcon make_file_type_icon(const QString& file_name, int size)
{
    const QString suffix = QFileInfo(file_name).suffix().toLower();
    const QString extension = suffix.isEmpty() ? QStringLiteral("FILE") : suffix;
    const QString key = QStringLiteral("%1|%2").arg(extension).arg(size);
    return icons::cached_icon("file_type", key, [&] {
        const BadgeColours colours = file_type_colours(extension);
        return icons::paint_icon(size, [&](QPainter& p, qreal s) {
            const auto pt = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
            p.setPen(Qt::NoPen);
            p.setBrush(colours.background);
            p.drawRoundedRect(QRectF(0, 0, s, s), 0.22 * s, 0.22 * s);
            p.setBrush(colours.foreground);
            p.drawPolygon(QPolygonF({pt(0.31, 0.18), pt(0.6, 0.18), pt(0.73, 0.32), pt(0.73, 0.72), pt(0.31, 0.72)}));
            p.setBrush(colours.background);
            p.drawRect(QRectF(0.58 * s, 0.18 * s, 0.15 * s, 0.15 * s));
            p.setBrush(Qt::white);
            const QRectF badge(0.1 * s, 0.56 * s, 0.8 * s, 0.29 * s);
            p.drawRoundedRect(badge, 0.065 * s, 0.065 * s);
            draw_icon_extension_label(p, extension, badge, colours.foreground, size);
        });
    });
}

QIcon make_content_type_icon(const QString& kind, int size)
{
    const QString family
        = kind == QLatin1String("text") || kind == QLatin1String("code") ? kind : QStringLiteral("other:") + kind;
    const QString key = QStringLiteral("%1|%2").arg(family).arg(size);
    return icons::cached_icon("content_type", key, [&] {
        const BadgeColours colours = content_type_colours(kind);
        return icons::paint_icon(size, [&](QPainter& p, qreal s) {
            const auto pt = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
            p.setPen(Qt::NoPen);
            p.setBrush(colours.background);
            p.drawRoundedRect(QRectF(0, 0, s, s), 0.22 * s, 0.22 * s);
            p.setBrush(Qt::NoBrush);
            if (kind == QLatin1String("text")) {
                p.setPen(icons::stroke_pen(colours.foreground, std::max(2.0, 0.055 * s)));
                p.drawLine(pt(0.28, 0.25), pt(0.72, 0.25));
                p.drawLine(pt(0.5, 0.25), pt(0.5, 0.77));
            } else if (kind == QLatin1String("code")) {
                p.setPen(icons::stroke_pen(colours.foreground, std::max(1.8, 0.052 * s)));
                p.drawPolyline(QPolygonF({pt(0.4, 0.29), pt(0.21, 0.5), pt(0.4, 0.71)}));
                p.drawPolyline(QPolygonF({pt(0.6, 0.29), pt(0.79, 0.5), pt(0.6, 0.71)}));
                p.drawLine(pt(0.59, 0.22), pt(0.41, 0.78));
            } else {
                p.setBrush(colours.foreground);
                p.drawEllipse(QRectF(0.25 * s, 0.23 * s, 0.13 * s, 0.13 * s));
                p.drawPolygon(
                    QPolygonF({pt(0.17, 0.72), pt(0.39, 0.46), pt(0.53, 0.6), pt(0.67, 0.43), pt(0.84, 0.72)}));
            }
        });
    });
}

} // namespace vexlo
