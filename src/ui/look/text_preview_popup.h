#pragma once

#include "common/preference_values.h"
#include "ui/look/preview_popup.h"

class QLabel;
class QPlainTextEdit;

namespace vexlo {

// The whole text of an item in a read-only viewer, opened from a card.
class TextPreviewPopup : public PreviewPopup {
    Q_OBJECT

public:
    TextPreviewPopup(QWidget* parent, ClipItemPtr item, Theme theme, bool allow_favorites = true);

    // Placement as every preview, then the keyboard focus goes to the viewer.
    void show_near(QWidget* anchor) override;

    QPlainTextEdit* viewer = nullptr;
    QLabel* count_label = nullptr;
};

} // namespace vexlo
