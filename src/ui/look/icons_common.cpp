#include "ui/look/icons.h"
#include "ui/look/icons_internal.h"
#include "ui/look/lru_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QtMath>

#include <memory>

namespace vexlo {
namespace {

struct CachedGlyph {
    QIcon icon;
    QPixmap pixmap;
};

using GlyphCache = LruCache<QString, CachedGlyph>;

// The families and their bounds; every painted glyph goes through one of them. The caches are emptied
// when the application object goes, since pixmaps must not outlive it.
GlyphCache& family_cache(const QString& family)
{
    static QHash<QString, std::shared_ptr<GlyphCache>> caches = [] {
        QHash<QString, std::shared_ptr<GlyphCache>> made;
        const std::pair<const char*, int> sizes[] = {
            {"action", 96},
            {"ui", 256},
            {"titlebar", 24},
            {"network_status", 12},
            {"favorite", 24},
            {"file_type", 256},
            {"content_type", 24},
            {"app", 16},
        };
        for (const auto& [name, capacity] : sizes)
            made.insert(QString::fromLatin1(name), std::make_shared<GlyphCache>(capacity));
        return made;
    }();
    static bool cleared_with_application = false;
    if (!cleared_with_application && QCoreApplication::instance()) {
        qAddPostRoutine(clear_icon_caches);
        cleared_with_application = true;
    }
    GlyphCache* cache = caches.value(family).get();
    Q_ASSERT(cache);
    return *cache;
}

const CachedGlyph& cached_glyph(const char* family, const QString& key, const std::function<QPixmap()>& paint)
{
    GlyphCache& cache = family_cache(QString::fromLatin1(family));
    if (const CachedGlyph* hit = cache.find(key))
        return *hit;
    CachedGlyph glyph;
    glyph.pixmap = paint();
    glyph.icon = QIcon(glyph.pixmap);
    return cache.insert(key, std::move(glyph));
}

} // namespace

namespace icons {

QPixmap paint_icon(int size, const std::function<void(QPainter&, qreal)>& paint)
{
    QPixmap pixmap = hidpi_pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, qreal(size));
    return pixmap;
}

QIcon cached_icon(const char* family, const QString& key, const std::function<QPixmap()>& paint)
{
    return cached_glyph(family, key, paint).icon;
}

QPixmap cached_pixmap(const char* family, const QString& key, const std::function<QPixmap()>& paint)
{
    return cached_glyph(family, key, paint).pixmap;
}

QPen stroke_pen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QString colour_key(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace icons

qreal hidpi_render_ratio()
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return 1;
    return std::max<qreal>(2, std::ceil(screen->devicePixelRatio()));
}

QPixmap hidpi_pixmap(qreal width, qreal height)
{
    if (height < 0)
        height = width;
    const qreal ratio = hidpi_render_ratio();
    QPixmap pixmap(std::max(1, qRound(width * ratio)), std::max(1, qRound(height * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap sharp_icon_pixmap(const QIcon& icon, int size)
{
    const qreal ratio = hidpi_render_ratio();
    QPixmap source = icon.pixmap(QSize(size, size), ratio);
    if (source.isNull())
        return source;
    const int device = std::max(1, qRound(size * ratio));
    if (source.width() != device || source.height() != device)
        source = source.scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    source.setDevicePixelRatio(ratio);
    return source;
}

QPixmap paint_app_icon(int size, const QColor& foreground, const QColor& background)
{
    return icons::paint_icon(size, [&](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 0.25 * s, 0.25 * s);
        p.setBrush(foreground); // the clipboard board
        p.drawRoundedRect(QRectF((s - 0.45 * s) / 2, 0.3 * s, 0.45 * s, 0.48 * s), 0.06 * s, 0.06 * s);
        p.setBrush(background); // the clip
        p.drawRoundedRect(QRectF(0.4 * s, 0.21 * s, 0.2 * s, 0.17 * s), 4, 4);
    });
}

QIcon make_icon(int size, const QColor& foreground, const QColor& background)
{
    const bool defaults = foreground == QColor("#F8FAFC") && background == QColor("#7C5CFC");
    if (defaults && QCoreApplication::instance()) {
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vxl.png"));
        if (QFileInfo::exists(file)) {
            QIcon icon(file);
            if (!icon.isNull())
                return icon;
        }
    }
    const QString key
        = QStringLiteral("%1|%2|%3").arg(size).arg(icons::colour_key(foreground), icons::colour_key(background));
    return icons::cached_icon("app", key, [&] { return paint_app_icon(size, foreground, background); });
}

QPainterPath make_star_path(qreal size)
{
    QPainterPath path;
    const QPointF centre(size / 2, size / 2);
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0 ? 0.36 : 0.16) * size;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

IconCacheStats icon_cache_stats(const QString& family)
{
    if (family == QLatin1String("image_preview"))
        return image_preview_cache_stats();
    GlyphCache& cache = family_cache(family);
    return {cache.size(), cache.capacity(), cache.inserts()};
}

void clear_icon_caches()
{
    for (const char* family :
        {"action", "ui", "titlebar", "network_status", "favorite", "file_type", "content_type", "app"})
        family_cache(QString::fromLatin1(family)).clear();
    clear_image_preview_cache();
}

} // namespace vexlo
