#include "ui/look/icons.h"
#include "ui/look/icons_internal.h"

#include <QPainterPath>

namespace vexlo {
namespace {

using icons::stroke_pen;

// Points and rectangles given as fractions of the icon size.
struct Scale {
    qreal s;
    QPointF p(qreal x, qreal y) const { return {x * s, y * s}; }
    QRectF r(qreal x, qreal y, qreal w, qreal h) const { return {x * s, y * s, w * s, h * s}; }
    void line(QPainter& painter, qreal x1, qreal y1, qreal x2, qreal y2) const
    {
        painter.drawLine(p(x1, y1), p(x2, y2));
    }
};

void polyline(QPainter& painter, const Scale& k, std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(k.p(point.x(), point.y()));
        else
            path.lineTo(k.p(point.x(), point.y()));
        first = false;
    }
    if (closed)
        path.closeSubpath();
    painter.drawPath(path);
}

void paint_ui_kind(QPainter& painter, const QString& kind, qreal s, const QColor& color, bool emphasized)
{
    const Scale k {s};
    const qreal width = emphasized ? std::max(1.9, s / 10.5) : std::max(1.4, s / 15);
    painter.setPen(stroke_pen(color, width));
    painter.setBrush(Qt::NoBrush);

    if (kind == QLatin1String("text")) {
        polyline(painter, k, {{0.28, 0.12}, {0.62, 0.12}, {0.78, 0.29}, {0.78, 0.86}, {0.28, 0.86}}, true);
        polyline(painter, k, {{0.62, 0.12}, {0.62, 0.3}, {0.78, 0.3}}, false);
        k.line(painter, 0.39, 0.48, 0.66, 0.48);
        k.line(painter, 0.39, 0.63, 0.66, 0.63);
    } else if (kind == QLatin1String("file")) {
        QPainterPath path;
        path.moveTo(k.p(0.12, 0.29));
        path.lineTo(k.p(0.38, 0.29));
        path.lineTo(k.p(0.48, 0.4));
        path.lineTo(k.p(0.86, 0.4));
        path.lineTo(k.p(0.86, 0.79));
        path.quadTo(k.p(0.86, 0.86), k.p(0.79, 0.86));
        path.lineTo(k.p(0.19, 0.86));
        path.quadTo(k.p(0.12, 0.86), k.p(0.12, 0.79));
        path.closeSubpath();
        painter.drawPath(path);
        k.line(painter, 0.13, 0.47, 0.85, 0.47);
    } else if (kind == QLatin1String("image")) {
        painter.drawRoundedRect(k.r(0.12, 0.18, 0.76, 0.64), 0.08 * s, 0.08 * s);
        painter.drawEllipse(k.r(0.62, 0.29, 0.1, 0.1));
        polyline(painter, k, {{0.18, 0.72}, {0.4, 0.49}, {0.54, 0.62}, {0.66, 0.52}, {0.83, 0.72}}, false);
    } else if (kind == QLatin1String("star")) {
        painter.drawPath(make_star_path(s));
    } else if (kind == QLatin1String("grid")) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                painter.drawRoundedRect(k.r(0.16 + 0.38 * column, 0.16 + 0.38 * row, 0.26, 0.26), 0.035 * s, 0.035 * s);
    } else if (kind == QLatin1String("list")) {
        for (const qreal y : {0.25, 0.5, 0.75}) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(k.p(0.15, y), 0.035 * s, 0.035 * s);
            painter.restore();
            k.line(painter, 0.32, y, 0.83, y);
        }
    } else if (kind == QLatin1String("more")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const qreal y : {0.2, 0.45, 0.7})
            painter.drawEllipse(k.r(0.43, y, 0.14, 0.14));
    } else if (kind == QLatin1String("trash")) {
        painter.drawRoundedRect(k.r(0.27, 0.3, 0.46, 0.56), 0.06 * s, 0.06 * s);
        k.line(painter, 0.2, 0.24, 0.8, 0.24);
        k.line(painter, 0.39, 0.16, 0.61, 0.16);
        k.line(painter, 0.42, 0.4, 0.42, 0.73);
        k.line(painter, 0.58, 0.4, 0.58, 0.73);
    } else if (kind == QLatin1String("settings")) {
        painter.drawEllipse(k.r(0.22, 0.22, 0.56, 0.56));
        painter.drawEllipse(k.r(0.42, 0.42, 0.16, 0.16));
        k.line(painter, 0.5, 0.06, 0.5, 0.2);
        k.line(painter, 0.5, 0.8, 0.5, 0.94);
        k.line(painter, 0.06, 0.5, 0.2, 0.5);
        k.line(painter, 0.8, 0.5, 0.94, 0.5);
        k.line(painter, 0.18, 0.18, 0.28, 0.28);
        k.line(painter, 0.72, 0.72, 0.82, 0.82);
        k.line(painter, 0.82, 0.18, 0.72, 0.28);
        k.line(painter, 0.28, 0.72, 0.18, 0.82);
    } else if (kind == QLatin1String("close")) {
        k.line(painter, 0.22, 0.22, 0.78, 0.78);
        k.line(painter, 0.78, 0.22, 0.22, 0.78);
    } else if (kind == QLatin1String("copy")) {
        painter.drawRoundedRect(k.r(0.34, 0.18, 0.48, 0.56), 0.08 * s, 0.08 * s);
        painter.drawRoundedRect(k.r(0.18, 0.34, 0.48, 0.56), 0.08 * s, 0.08 * s);
    } else if (kind == QLatin1String("upload")) {
        k.line(painter, 0.5, 0.16, 0.5, 0.64);
        k.line(painter, 0.5, 0.16, 0.3, 0.36);
        k.line(painter, 0.5, 0.16, 0.7, 0.36);
        painter.drawRoundedRect(k.r(0.18, 0.58, 0.64, 0.26), 0.06 * s, 0.06 * s);
    } else if (kind == QLatin1String("download")) {
        k.line(painter, 0.5, 0.14, 0.5, 0.66);
        k.line(painter, 0.5, 0.66, 0.3, 0.46);
        k.line(painter, 0.5, 0.66, 0.7, 0.46);
        painter.drawRoundedRect(k.r(0.18, 0.58, 0.64, 0.26), 0.06 * s, 0.06 * s);
    } else if (kind == QLatin1String("refresh")) {
        painter.setPen(stroke_pen(color, std::max(1.8, s / 10.5)));
        painter.drawArc(k.r(0.18, 0.18, 0.64, 0.64), 42 * 16, 286 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({k.p(0.82, 0.18), k.p(0.82, 0.43), k.p(0.58, 0.29)}));
    } else if (kind == QLatin1String("search")) {
        painter.drawEllipse(k.r(0.14, 0.14, 0.52, 0.52));
        k.line(painter, 0.58, 0.58, 0.86, 0.86);
    } else if (kind == QLatin1String("preview")) {
        QPainterPath eye;
        eye.moveTo(k.p(0.1, 0.5));
        eye.cubicTo(k.p(0.28, 0.22), k.p(0.72, 0.22), k.p(0.9, 0.5));
        eye.cubicTo(k.p(0.72, 0.78), k.p(0.28, 0.78), k.p(0.1, 0.5));
        painter.drawPath(eye);
        painter.drawEllipse(k.r(0.4, 0.4, 0.2, 0.2));
    } else if (kind == QLatin1String("next") || kind == QLatin1String("previous")) {
        const qreal d = kind == QLatin1String("previous") ? 1 : -1;
        polyline(painter, k, {{0.5 + 0.16 * d, 0.26}, {0.5 - 0.1 * d, 0.5}, {0.5 + 0.16 * d, 0.74}}, false);
    } else if (kind == QLatin1String("filter")) {
        polyline(painter, k, {{0.13, 0.2}, {0.87, 0.2}, {0.59, 0.52}, {0.59, 0.8}, {0.41, 0.7}, {0.41, 0.52}}, true);
    }
}

} // namespace

QIcon make_ui_icon(const QString& kind, int size, const QColor& color, bool emphasized)
{
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(kind).arg(size).arg(icons::colour_key(color)).arg(emphasized);
    return icons::cached_icon("ui", key, [&] {
        return icons::paint_icon(
            size, [&](QPainter& painter, qreal s) { paint_ui_kind(painter, kind, s, color, emphasized); });
    });
}

} // namespace vexlo
