#include "ui/look/outline_path.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vexlo {

QPainterPath rounded_outline_path(const QRectF& rect, qreal radius)
{
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    const qreal d = 2 * r;
    const qreal l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    QPainterPath path;
    path.moveTo(l + r, t);
    path.lineTo(rr - r, t);
    path.arcTo(QRectF(rr - d, t, d, d), 90, -90);
    path.lineTo(rr, b - r);
    path.arcTo(QRectF(rr - d, b - d, d, d), 0, -90);
    path.lineTo(l + r, b);
    path.arcTo(QRectF(l, b - d, d, d), 270, -90);
    path.lineTo(l, t + r);
    path.arcTo(QRectF(l, t, d, d), 180, -90);
    path.closeSubpath();
    return path;
}

OutlineMeasure::OutlineMeasure(const QPainterPath& path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons)
        _points += polygon;
    _lengths.reserve(_points.size());
    for (int i = 0; i < _points.size(); ++i) {
        if (i > 0) {
            const QPointF step = _points[i] - _points[i - 1];
            _total += std::hypot(step.x(), step.y());
        }
        _lengths.push_back(_total);
    }
}

QPointF OutlineMeasure::point_at(qreal fraction) const
{
    if (_points.isEmpty())
        return {};
    if (_total <= 0 || _points.size() == 1)
        return _points.first();
    const qreal target = std::clamp(fraction, 0.0, 1.0) * _total;
    const auto it = std::lower_bound(_lengths.begin(), _lengths.end(), target);
    const int index = int(it - _lengths.begin());
    if (index <= 0)
        return _points.first();
    if (index >= _points.size())
        return _points.last();
    const qreal span = _lengths[index] - _lengths[index - 1];
    const qreal part = span > 0 ? (target - _lengths[index - 1]) / span : 0;
    return _points[index - 1] + (_points[index] - _points[index - 1]) * part;
}

QPainterPath outline_segment(const OutlineMeasure& outline, qreal start, qreal length)
{
    const int steps = std::max(8, int(std::floor(length * 180)));
    QPainterPath segment;
    qreal previous = -1;
    for (int i = 0; i <= steps; ++i) {
        const qreal raw = start + length * i / steps;
        qreal fraction = raw - std::floor(raw);
        if (fraction == 0 && raw > start)
            fraction = 1; // the end of a lap is the outline's end, not a new start
        const QPointF point = outline.point_at(fraction);
        if (i == 0 || fraction < previous)
            segment.moveTo(point);
        else
            segment.lineTo(point);
        previous = fraction;
    }
    return segment;
}

} // namespace vexlo
