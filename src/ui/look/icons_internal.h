#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace vexlo::icons {

// A pixmap of size × size logical pixels at the render ratio, painted antialiased by `paint`, which
// receives the painter and the logical size.
QPixmap paint_icon(int size, const std::function<void(QPainter&, qreal)>& paint);

// Looks `key` up in the family's cache, painting and storing it on a miss.
QIcon cached_icon(const char* family, const QString& key, const std::function<QPixmap()>& paint);
QPixmap cached_pixmap(const char* family, const QString& key, const std::function<QPixmap()>& paint);

// A pen for outlines: rounded caps and joins.
QPen stroke_pen(const QColor& color, qreal width);

QString colour_key(const QColor& color);

} // namespace vexlo::icons

namespace vexlo {
struct IconCacheStats;
IconCacheStats image_preview_cache_stats();
void clear_image_preview_cache();
} // namespace vexlo
