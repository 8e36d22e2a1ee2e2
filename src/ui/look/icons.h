#pragma once

#include "common/preference_values.h"
#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace vexlo {

// Every glyph of the program is painted in code into transparent pixmaps at a fixed oversampling
// ratio (at least 2), so icons stay sharp under display scaling; each family keeps a bounded cache.

// The larger of 2 and the primary screen's device pixel ratio rounded up (1 without a screen).
qreal hidpi_render_ratio();
// A transparent pixmap of the given logical size at the render ratio.
QPixmap hidpi_pixmap(qreal width, qreal height = -1);
// `icon` rendered as a size × size logical pixmap at the render ratio.
QPixmap sharp_icon_pixmap(const QIcon& icon, int size);

// The application icon (window, tray, dialogs); with the default colours `vxl.png` next to the program
// is used when it exists.
QIcon make_icon(
    int size = 64, const QColor& foreground = QColor("#F8FAFC"), const QColor& background = QColor("#7C5CFC"));
// The painted application icon, never the image file.
QPixmap paint_app_icon(int size, const QColor& foreground, const QColor& background);

QIcon make_action_icon(const QString& kind, int size = 16, const QColor& color = QColor("#F8FAFC"));
QIcon make_ui_icon(
    const QString& kind, int size = 22, const QColor& color = QColor("#687087"), bool emphasized = false);
QIcon make_titlebar_icon(const QString& kind, int size = 22, const QColor& color = QColor("#748096"));
QPixmap make_network_status_icon(bool synced, Theme theme, int size = 13);
QIcon make_favorite_icon(bool active, Theme theme, int size = 25);
QIcon make_file_type_icon(const QString& file_name, int size = 48);
QIcon make_content_type_icon(const QString& kind, int size = 48);

// The ten-point star shared by the favourite icon and the "star" interface icon.
QPainterPath make_star_path(qreal size);

// Paints a badge label in the 3 × 5 pixel font, centred on `badge`.
void draw_icon_extension_label(
    QPainter& painter, const QString& label, const QRectF& badge, const QColor& color, int icon_size);
// The characters a badge shows for a label: upper case, only letters and digits of the pixel font,
// at most four, "FILE" when none remain.
QString badge_text(const QString& label);
// The 3 × 5 bitmap of one glyph of the pixel font (five rows, three bits each, top to bottom), or
// nothing for a character the font lacks.
const char* pixel_glyph(QChar glyph);

struct ImagePreview {
    QPixmap pixmap;
    int original_width = 0;
    int original_height = 0;
};
// The display thumbnail of an image file, decoded at display size; the size and modification time
// only key the cache, so that a rewritten file is decoded again.
ImagePreview cached_image_preview(const QString& path, qint64 size_bytes, qint64 modified_ns, int width, int height);

// Cache sizes and statistics of the icon families, for tests and benchmarks.
struct IconCacheStats {
    int entries = 0;
    int capacity = 0;
    quint64 paints = 0; // misses that painted
};
IconCacheStats icon_cache_stats(const QString& family);
void clear_icon_caches();

} // namespace vexlo
