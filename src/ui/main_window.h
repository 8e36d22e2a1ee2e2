#pragma once

#include "common/view_kind.h"
#include "history/clip_item.h"
#include "controller/transfer_state.h"

#include <QButtonGroup>
#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class QFrame;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QSystemTrayIcon;
class QVBoxLayout;

namespace vexlo {

class AnimatedCopyButton;
class AppController;
class CardFactory;
class CardHost;
class ClipCard;
class FrostedBackdrop;
class GlassInnerGlow;
class HistoryStore;
class HistoryViewCache;
class ScrollTopFade;
class Selection;
class Settings;
class StyledMenu;
class TitleBar;
class TransferProgressCard;
class ViewModel;
struct PageNavigationState;

// The program's one main window: a view over the application controller. It shows the controller's view
// model of the history in cards, mirrors its state into the controls, turns clicks into the controller's
// intentions and repaints on its change signals; it owns the tray icon. Closing it only hides it, the
// program ends through `quit_app` alone.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window over `controller` and starts the controller (clipboard, retention sweep).
    explicit MainWindow(AppController& controller, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppController& controller() const { return _controller; }

    // The one operation that shows the current state of history and view; takes no notice of
    // arguments, so it can be connected to any notification.
    void refresh();
    int refresh_count() const { return _refresh_count; } // completed refreshes, for tests
    void update_search_visibility();
    void update_selection_bar();
    void show_filter_menu();
    void clear_selection();
    // The selection bar's buttons (main_window_copy.cpp): "✓" on the copy button, then the copy; the saving.
    void copy_selected_items();
    void download_selected_images();
    // Shows a message of the copying and saving actions; a themed dialog unless replaced (tests).
    std::function<void(const QString& title, const QString& text)> show_information;
    QString item_key(const ClipItem& item) const;

    ClipCard* make_card_for_item(const ClipItemPtr& item, bool compact_image = false);
    // The sync explanation a card shows for an item without a server id.
    QString describe_sync_status(const ClipItem& item) const;
    // The upload button: an open-files dialog, every chosen file becomes an uploaded attachment.
    void choose_files_to_upload();
    // Another account's history is shown: every cached view and remembered position is dropped, the refresh
    // builds the new view, then the dropped hosts are destroyed except the one still on screen.
    void reset_card_views();

    // Frame and layout.
    void toggle_expanded_layout();
    void apply_expanded_layout_state(bool save);
    QSize layout_size() const;
    QRect bottom_right_geometry(int width, int height) const;
    void apply_target_geometry(int width, int height, bool animate);
    void finish_geometry_animation(int width, int height, const QRect& target);
    void snap_to_bottom_right();
    // Opens the window docked at the lower right of the screen under the pointer, and activates it.
    void show_and_raise();
    void set_always_on_top(bool enabled);
    QString tab_icon_color(bool checked) const;

    // Theme effects.
    void apply_theme_effects();
    void prepare_liquid_backdrop();
    void update_liquid_backdrop_from_snapshot();
    bool glass_theme() const;

    // Tray.
    void flash_tray_copy();
    // The tray menu's "Очистить текущий раздел" (AppController::clear_current).
    void clear_current();
    // The only way to end the application (tray menu "Выйти").
    void quit_app();
    bool really_quit() const { return _really_quit; }
    // The settings dialog (main_window_settings.cpp): built, run modally and evaluated; returns when closed.
    void show_settings();
    // Renames a device of the account; this device's name also relabels its history entries.
    void rename_connected_device(const QString& device_id, const QString& name);
    void show_change_password_dialog();
    void show_password_reset_dialog();
    // Asks where to save the account export and starts it; false when the user chose nothing.
    bool request_export();
    // Where the export goes; a save-file dialog unless replaced (tests).
    std::function<QString()> choose_export_path;
    // The last limits record of the account (empty before the first one).
    const QJsonObject& cloud_limits() const { return _cloud_limits; }
    // The window hotkey: hides the window when it is visible and not minimised, else shows and raises it.
    void toggle_window();
    // The dialog for a favourite text's hotkey (a card's "hotkey" request).
    void assign_favorite_hotkey(const vexlo::ClipItemPtr& item);

signals:
    void settings_requested();
    // The double tap or the menu hotkey asks for the quick paste popup.
    void quick_paste_menu_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct MainWindowProbe;

    void build_widgets();
    void build_toolbar(QVBoxLayout* shell_layout);
    void build_search_row(QVBoxLayout* shell_layout);
    void build_selection_bar(QVBoxLayout* shell_layout);
    void build_scroll_area(QVBoxLayout* shell_layout);
    void build_footer(QVBoxLayout* shell_layout);
    void build_card_host();
    void connect_view_model();
    void connect_controller();
    void connect_hotkeys();
    void connect_settings();
    void _build_tray();
    void _show_storage();
    void _tray_flash_tick();
    void apply_page_navigation(const PageNavigationState& state);
    void set_filter_highlight(bool active);
    void update_tab_icons();
    void update_tabs();
    AnimatedCopyButton* tab_for_kind(ViewKind kind) const;
    // The running borders of a rapid-copy set (main_window_copy.cpp).
    void connect_copy_back();
    void sync_rapid_copy_animations(const QStringList& item_keys, double started_at);
    void stop_kind_transition_animations();

    AppController& _controller;
    HistoryStore& _store;
    Settings& _settings;
    ViewModel& _view_model;
    Selection& _selection;

    QTimer _liquid_backdrop_timer;
    QTimer _tray_flash_timer;
    int _tray_flash_steps = 0;
    bool _expanded_layout = false;
    bool _really_quit = false;
    bool _refreshing_scrolls = false;
    int _refresh_count = 0;

    QWidget* _outer = nullptr;
    QVBoxLayout* _outer_layout = nullptr;
    QWidget* _shell = nullptr;
    QGraphicsDropShadowEffect* _shell_glow = nullptr;
    FrostedBackdrop* _liquid_backdrop = nullptr;
    TitleBar* _title_bar = nullptr;
    QWidget* _toolbar = nullptr;
    AnimatedCopyButton* _all_tab = nullptr;
    AnimatedCopyButton* _text_tab = nullptr;
    AnimatedCopyButton* _image_tab = nullptr;
    AnimatedCopyButton* _file_tab = nullptr;
    AnimatedCopyButton* _favorite_tab = nullptr;
    QButtonGroup _tab_group;
    QWidget* _search_row = nullptr;
    QHBoxLayout* _search_layout = nullptr;
    QLineEdit* _search_input = nullptr;
    QPushButton* _upload_file_button = nullptr;
    QPushButton* _filter_button = nullptr;
    QFrame* _view_switch = nullptr;
    QPushButton* _grid_view_button = nullptr;
    QPushButton* _list_view_button = nullptr;
    QWidget* _file_tools_row = nullptr;
    QVBoxLayout* _file_tools_layout = nullptr;
    TransferProgressCard* _file_progress_card = nullptr;
    QWidget* _selection_bar = nullptr;
    QHBoxLayout* _selection_row = nullptr; // insets the bar like the search row
    QLabel* _selection_label = nullptr;
    QPushButton* _copy_selected_button = nullptr;
    QPushButton* _download_selected_button = nullptr;
    QPushButton* _clear_selection_button = nullptr;
    QScrollArea* _scroll = nullptr;
    QList<ScrollTopFade*> _scroll_fades;
    QWidget* _footer = nullptr;
    QLabel* _items_count_label = nullptr;
    QLabel* _storage_info_label = nullptr;
    QProgressBar* _storage_progress = nullptr;
    QWidget* _page_navigation = nullptr;
    QPushButton* _previous_page_button = nullptr;
    QLabel* _page_label = nullptr;
    QPushButton* _next_page_button = nullptr;
    QPushButton* _footer_refresh_button = nullptr;
    GlassInnerGlow* _glass_inner_glow = nullptr;
    QPointer<StyledMenu> _filter_menu;
    QPointer<QPropertyAnimation> _geometry_animation;

    QSystemTrayIcon* _tray_icon = nullptr;
    StyledMenu* _tray_menu = nullptr;
    QIcon _tray_normal_icon;
    QIcon _tray_flash_icon;

    QPixmap _liquid_screen_snapshot;
    QRect _liquid_screen_geometry;

    // History cards: the factory of the cards of every view and the view cache `refresh` hands pages to.
    CardFactory* _card_factory = nullptr;
    std::unique_ptr<CardHost> _card_host;
    HistoryViewCache* _view_cache = nullptr;
    QJsonObject _cloud_limits;
};

} // namespace vexlo
