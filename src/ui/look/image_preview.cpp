#include "ui/look/icons.h"
#include "ui/look/icons_internal.h"
#include "ui/look/lru_cache.h"

#include <QImageReader>

namespace vexlo {
namespace {

LruCache<QString, ImagePreview>& preview_cache()
{
    static LruCache<QString, ImagePreview> cache(384);
    return cache;
}

ImagePreview decode_preview(const QString& path, int width, int height)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // the orientation stored in the file
    QSize original = reader.size();
    if (!original.isValid())
        return {};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        original.transpose();
    const qreal ratio = hidpi_render_ratio();
    const QSize target(std::max(1, qRound(width * ratio)), std::max(1, qRound(height * ratio)));
    const QSize decoded = original.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Large files are reduced while reading, never decoded at full resolution.
    QSize read_size = decoded;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        read_size.transpose();
    reader.setScaledSize(read_size);
    QImage image = reader.read();
    if (image.isNull())
        return {QPixmap(), original.width(), original.height()};
    if (image.width() > target.width() || image.height() > target.height())
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return {pixmap, original.width(), original.height()};
}

} // namespace

ImagePreview cached_image_preview(const QString& path, qint64 size_bytes, qint64 modified_ns, int width, int height)
{
    const QString key
        = QStringLiteral("%1|%2|%3|%4|%5").arg(path).arg(size_bytes).arg(modified_ns).arg(width).arg(height);
    if (const ImagePreview* hit = preview_cache().find(key))
        return *hit;
    return preview_cache().insert(key, decode_preview(path, width, height));
}

IconCacheStats image_preview_cache_stats()
{
    return {preview_cache().size(), preview_cache().capacity(), preview_cache().inserts()};
}

void clear_image_preview_cache()
{
    preview_cache().clear();
}

} // namespace vexlo
