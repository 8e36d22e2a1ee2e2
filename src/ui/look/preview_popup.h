#pragma once

#include "common/preference_values.h"
#include "history/clip_item.h"

#include <QFrame>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace vexlo {

class PopupTitleBar;

// The common form of the text and image preview windows: a translucent popup with a shadowed panel, a
// draggable header with copy, favourite and close buttons, a body, and placement next to an anchor.
class PreviewPopup : public QFrame {
    Q_OBJECT

public:
    ClipItemPtr item;
    Theme theme = Theme::dark;
    bool favorite_state = false;
    QPushButton* copy_button = nullptr;
    QPushButton* favorite_button = nullptr;

    // Below the anchor with right edges aligned, or above it when there is no room below, always inside
    // the screen's available area with 8 px to spare.
    virtual void show_near(QWidget* anchor);

signals:
    void copy_requested();
    void favorite_requested(bool favorite);

protected:
    PreviewPopup(QWidget* parent, ClipItemPtr clip, Theme theme_name, bool allow_favorites, const QString& panel_name,
        const QString& header_name);

    // A chance to take the whole available area instead of being placed (true: shown already).
    virtual bool fit_into_available_area(const QRect& area);

    // Header buttons in the order the subclass wants them (favourite: null unless allowed).
    QPushButton* make_copy_button();
    QPushButton* make_favorite_button();
    QPushButton* make_close_button();
    QPushButton* make_header_button(const QString& tool_tip);

    QFrame* panel = nullptr;
    QVBoxLayout* panel_layout = nullptr;
    PopupTitleBar* header = nullptr;
    QHBoxLayout* header_layout = nullptr;

private:
    void on_copy_clicked();
    void on_favorite_clicked();
    void update_favorite_button();

    bool _allow_favorites = true;
};

} // namespace vexlo
