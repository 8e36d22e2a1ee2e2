#pragma once

#include "common/preference_values.h"
#include "ui/look/preview_popup.h"

#include <QPixmap>

class QLabel;
class QScrollArea;

namespace vexlo {

// The full image of an item, fitted into the window or shown at 1:1 with scroll bars.
class ImagePreviewPopup : public PreviewPopup {
    Q_OBJECT

public:
    ImagePreviewPopup(QWidget* parent, ClipItemPtr item, Theme theme, bool allow_favorites = true);

    QPixmap original_pixmap;
    QPushButton* zoom_button = nullptr;
    QLabel* details = nullptr;
    QString details_base;
    QSize preferred_size;
    QScrollArea* scroll = nullptr;
    QLabel* canvas = nullptr;

    // The size of the picture on the canvas now, in logical pixels.
    QSize shown_image_size() const { return _shown_size; }

protected:
    bool fit_into_available_area(const QRect& area) override;

private:
    // Fit mode or 1:1 after the zoom button's state; run on the turn after construction and on every toggle.
    void _update_image_scale();

    QSize _shown_size;
};

// The popup's size for an image of `image_size` (empty: unreadable image).
QSize image_preview_preferred_size(const QSize& image_size);

} // namespace vexlo
