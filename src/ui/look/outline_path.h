#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

namespace vexlo {

// The outline of a rounded rectangle, starting at the end of the top-left corner and running clockwise,
// so progress lines grow from the top-left along the top edge.
QPainterPath rounded_outline_path(const QRectF& rect, qreal radius);

// A path flattened once and measured by length, so points at fractions of its length are cheap to find.
class OutlineMeasure {
public:
    explicit OutlineMeasure(const QPainterPath& path);

    // The point at `fraction` (0 to 1) of the outline's length.
    QPointF point_at(qreal fraction) const;
    qreal length() const { return _total; }

private:
    QPolygonF _points;
    QVector<qreal> _lengths; // cumulative length at each point
    qreal _total = 0;
};

// The part of the outline from `start` over `length` (fractions of its length), through
// max(8, ⌊length × 180⌋) + 1 points; a segment running past the end continues as a new sub-path at the start.
QPainterPath outline_segment(const OutlineMeasure& outline, qreal start, qreal length);

} // namespace vexlo
