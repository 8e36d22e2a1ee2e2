#pragma once

#include "common/preference_values.h"
#include "history/clip_item.h"
#include "ui/look/image_preview_popup.h"
#include "ui/look/text_preview_popup.h"
#include "controller/transfer_state.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QTimer;

namespace vexlo {

class AnimatedCopyButton;
class CardTransferOverlay;
class HoverInfoLabel;

// One history item on screen: a text or code preview, an image thumbnail or a file row with its time, source
// device and sync state, and its buttons, menu and selection. The card never changes the history: every
// action leaves it as a notification carrying the item. It is built once; only selection, the transfer
// overlay, the copy feedback and the hover button change afterwards.
class ClipCard : public QFrame {
    Q_OBJECT

public:
    ClipCard(ClipItemPtr item, bool allow_favorites, bool selected, bool compact_image, ViewMode view_mode, Theme theme,
        const std::optional<TransferState>& transfer_state, const QString& sync_message, QWidget* parent = nullptr);
    ~ClipCard() override;

    ClipItemPtr item;
    AnimatedCopyButton* copy_button = nullptr;
    QPushButton* download_button = nullptr;
    QPushButton* favorite_button = nullptr;
    CardTransferOverlay* transfer_overlay = nullptr;
    QLabel* title_label = nullptr;
    QLabel* meta_label = nullptr;
    QLabel* time_label = nullptr;
    QLabel* type_icon = nullptr;
    QLabel* image_label = nullptr;
    HoverInfoLabel* network_status = nullptr;
    QPointer<QMenu> context_menu;

    // The hover button and its machinery; null until a hover of one second needed them.
    QTimer* hover_timer = nullptr;
    QPushButton* hover_button = nullptr;
    QGraphicsOpacityEffect* hover_opacity = nullptr;
    QPropertyAnimation* hover_animation = nullptr;

    bool selected() const { return _selected; }
    bool preview_required() const { return _preview_required; }
    ViewMode view_mode() const { return _view_mode; }
    Theme theme() const { return _theme; }

    void set_selected(bool selected);
    // Attachments only: no state clears the overlay.
    void set_transfer_progress(const std::optional<TransferState>& state);

    void copy_with_feedback(AnimatedCopyButton* button);
    void restore_copy_button();
    void show_text_preview(QWidget* anchor);
    void show_image_preview(QWidget* anchor);
    void show_context_menu(const QPoint& global_position);
    // The context menu's entries, built but not shown.
    QMenu* build_context_menu();
    TextPreviewPopup* text_preview() const { return _text_preview; }
    ImagePreviewPopup* image_preview() const { return _image_preview; }

    // The hover button appears (creating it on first use) or fades out.
    void show_hover_button();
    void fade_hover_button(bool visible);

signals:
    void copy_requested(const vexlo::ClipItemPtr& item);
    void delete_requested(const vexlo::ClipItemPtr& item);
    void download_requested(const vexlo::ClipItemPtr& item);
    void reveal_requested(const vexlo::ClipItemPtr& item);
    void multi_select_requested(const vexlo::ClipItemPtr& item);
    void selection_requested(const vexlo::ClipItemPtr& item, bool selected);
    void favorite_requested(const vexlo::ClipItemPtr& item, bool favorite);
    void hotkey_requested(const vexlo::ClipItemPtr& item);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_text_parts();
    void build_image_parts();
    void build_attachment_parts();
    void build_common_parts(bool allow_favorites, const QString& sync_message);
    void lay_out_grid();
    void lay_out_list();
    void connect_whole_card();
    void watch_widget(QWidget* widget);
    void ensure_hover_button();
    void center_hover_button();

    bool _selected = false;
    bool _compact_image = false;
    bool _preview_required = false;
    bool _hover_target = false;
    ViewMode _view_mode = ViewMode::grid;
    Theme _theme = Theme::dark;
    QPointer<TextPreviewPopup> _text_preview;
    QPointer<ImagePreviewPopup> _image_preview;
};

} // namespace vexlo
