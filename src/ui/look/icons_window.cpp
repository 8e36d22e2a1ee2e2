#include "ui/look/icons.h"
#include "ui/look/icons_internal.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace vexlo {
namespace {

using icons::stroke_pen;

void paint_action(QPainter& painter, const QString& kind, qreal size, const QColor& color)
{
    // Drawn on a fixed 16-unit grid whatever the size.
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(stroke_pen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    const auto line
        = [&](qreal x1, qreal y1, qreal x2, qreal y2) { painter.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    if (kind == QLatin1String("copy")) {
        painter.drawRoundedRect(QRectF(5, 3, 8, 9), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(3, 5, 8, 9), 1.5, 1.5);
    } else if (kind == QLatin1String("check")) {
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6, 11), QPointF(13, 4)}));
    } else if (kind == QLatin1String("expand")) {
        painter.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(3, 3), QPointF(7, 3)}));
        line(3, 3, 7, 7);
        painter.drawPolyline(QPolygonF({QPointF(13, 9), QPointF(13, 13), QPointF(9, 13)}));
        line(13, 13, 9, 9);
    } else { // "collapse"
        line(7, 7, 3, 7);
        line(3, 7, 3, 3);
        line(3, 7, 7, 3);
        line(9, 9, 13, 9);
        line(13, 9, 13, 13);
        line(9, 13, 13, 9);
    }
}

void paint_titlebar(QPainter& painter, const QString& kind, qreal s, const QColor& color)
{
    const auto p = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    if (kind == QLatin1String("pin")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(
            QPolygonF({p(0.35, 0.16), p(0.65, 0.16), p(0.62, 0.37), p(0.73, 0.5), p(0.73, 0.58), p(0.54, 0.58),
                p(0.54, 0.8), p(0.5, 0.92), p(0.46, 0.8), p(0.46, 0.58), p(0.27, 0.58), p(0.27, 0.5), p(0.38, 0.37)}));
        return;
    }
    if (kind == QLatin1String("settings")) {
        QPolygonF gear;
        const QPointF centre(s / 2, s / 2);
        const qreal offsets[] = {-0.2, -0.12, 0.12, 0.2};
        const qreal radii[] = {0.35, 0.45, 0.45, 0.35};
        for (int tooth = 0; tooth < 8; ++tooth) {
            const qreal middle = (-90.0 + 45.0 * tooth) * M_PI / 180.0;
            for (int i = 0; i < 4; ++i) {
                const qreal angle = middle + offsets[i];
                gear << centre + QPointF(std::cos(angle), std::sin(angle)) * radii[i] * s;
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(gear);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawEllipse(centre, 0.11 * s, 0.11 * s);
        return;
    }
    painter.setPen(stroke_pen(color, std::max(2.0, s / 9.5)));
    painter.setBrush(Qt::NoBrush);
    const auto line = [&](QPointF a, QPointF b) { painter.drawLine(a, b); };
    if (kind == QLatin1String("close")) {
        line(p(0.25, 0.25), p(0.75, 0.75));
        line(p(0.75, 0.25), p(0.25, 0.75));
    } else if (kind == QLatin1String("expand_window")) {
        const qreal leg = 0.19;
        line(p(0.48, 0.48), p(0.2, 0.2));
        line(p(0.2, 0.2), p(0.2 + leg, 0.2));
        line(p(0.2, 0.2), p(0.2, 0.2 + leg));
        line(p(0.52, 0.52), p(0.8, 0.8));
        line(p(0.8, 0.8), p(0.8 - leg, 0.8));
        line(p(0.8, 0.8), p(0.8, 0.8 - leg));
    } else if (kind == QLatin1String("compact_window")) {
        const qreal leg = 0.17;
        line(p(0.19, 0.19), p(0.44, 0.44));
        line(p(0.44, 0.44), p(0.44 - leg, 0.44));
        line(p(0.44, 0.44), p(0.44, 0.44 - leg));
        line(p(0.81, 0.81), p(0.56, 0.56));
        line(p(0.56, 0.56), p(0.56 + leg, 0.56));
        line(p(0.56, 0.56), p(0.56, 0.56 + leg));
    }
}

} // namespace

QIcon make_action_icon(const QString& kind, int size, const QColor& color)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(kind).arg(size).arg(icons::colour_key(color));
    return icons::cached_icon("action", key, [&] {
        return icons::paint_icon(size, [&](QPainter& painter, qreal s) { paint_action(painter, kind, s, color); });
    });
}

QIcon make_titlebar_icon(const QString& kind, int size, const QColor& color)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(kind).arg(size).arg(icons::colour_key(color));
    return icons::cached_icon("titlebar", key, [&] {
        return icons::paint_icon(size, [&](QPainter& painter, qreal s) { paint_titlebar(painter, kind, s, color); });
    });
}

QPixmap make_network_status_icon(bool synced, Theme theme, int size)
{
    const QColor color = synced ? QColor("#36D17E") : theme == Theme::dark ? QColor("#758196") : QColor("#9AA3B2");
    const QString key = QStringLiteral("%1|%2|%3").arg(synced).arg(color.name()).arg(size);
    return icons::cached_pixmap("network_status", key, [&] {
        return icons::paint_icon(size, [&](QPainter& painter, qreal s) {
            QColor fill = color;
            fill.setAlpha(synced ? 42 : 28);
            painter.setPen(QPen(color, 1.05));
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(1.2, 1.2, s - 2.4, s - 2.4));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(0.34 * s, 1.5, 0.32 * s, s - 3));
            painter.drawLine(QPointF(0.13 * s, s / 2), QPointF(0.87 * s, s / 2));
        });
    });
}

QIcon make_favorite_icon(bool active, Theme theme, int size)
{
    const bool light = theme == Theme::light;
    const QString key = QStringLiteral("%1|%2|%3").arg(active).arg(light).arg(size);
    return icons::cached_icon("favorite", key, [&] {
        return icons::paint_icon(size, [&](QPainter& painter, qreal s) {
            const QPainterPath star = make_star_path(s);
            if (active) {
                QLinearGradient gradient(0, 0, s, s);
                gradient.setColorAt(0, light ? QColor("#6045F5") : QColor("#B46CFF"));
                gradient.setColorAt(1, light ? QColor("#B14DFF") : QColor("#6847FF"));
                painter.setBrush(gradient);
                painter.setPen(stroke_pen(QColor("#8B5CFF"), 1.0));
            } else {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(stroke_pen(QColor("#748096"), std::max(1.9, s / 10.5)));
            }
            painter.drawPath(star);
        });
    });
}

} // namespace vexlo
