#pragma once

#include "history/clip_item.h"
#include "ui/transfer_state.h"
#include "ui/view_model.h"

#include <QButtonGroup>
#include <QJsonObject>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class QApplication;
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

class CardFactory;
class CloudSync;
class ClipboardCapture;
class AnimatedCopyButton;
class CardHost;
class ClipCard;
class HistoryViewCache;
class TransferProgressCard;
class FrostedBackdrop;
class GlassInnerGlow;
class HistoryStore;
class ScrollTopFade;
class Settings;
class StyledComboBox;
class StyledMenu;
class TitleBar;
class TransferProgressCard;

// The program's one main window and the hub of its run-time state: it owns the tray icon and the
// timers, holds the history store and the settings record, and wires the parts together. Which items
// it shows is decided by its view model; closing the window only hides it, the program ends through
// `quit_app` alone.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(QApplication* app, HistoryStore& store, Settings& settings);
    ~MainWindow() override;

    QApplication* app;
    HistoryStore& store;
    Settings& settings;

    ViewModel view_model;
    QTimer& settings_save_timer; // the view model's 180 ms settings save
    QTimer liquid_backdrop_timer;
    QTimer tray_flash_timer;
    int _tray_flash_steps = 0;
    QTimer cleanup_timer; // the retention sweep, every minute

    // Set by every writer of the clipboard immediately before it writes: the change notification of that
    // write is then swallowed by the capture, which clears the flag.
    bool _ignore_clipboard = false;
    // Turns foreign clipboard changes into history entries (files, images, texts).
    ClipboardCapture* clipboard_capture = nullptr;
    // The client of the sync service, created first so that every later part can connect to it.
    CloudSync* cloud_sync = nullptr;
    void reset_clipboard_ignore();

    bool expanded_layout = false;
    bool selection_mode = false;
    QSet<QString> selected_keys;
    bool _really_quit = false;
    bool _refreshing_scrolls = false;
    int refresh_count = 0; // completed refreshes, for tests

    // Widgets other parts reach.
    QWidget* outer = nullptr;
    QVBoxLayout* outer_layout = nullptr;
    QWidget* shell = nullptr;
    QGraphicsDropShadowEffect* shell_glow = nullptr;
    FrostedBackdrop* liquid_backdrop = nullptr;
    TitleBar* title_bar = nullptr;
    QWidget* toolbar = nullptr;
    AnimatedCopyButton* all_tab = nullptr;
    AnimatedCopyButton* text_tab = nullptr;
    AnimatedCopyButton* image_tab = nullptr;
    AnimatedCopyButton* file_tab = nullptr;
    AnimatedCopyButton* favorite_tab = nullptr;
    QButtonGroup tab_group;
    QWidget* search_row = nullptr;
    QHBoxLayout* search_layout = nullptr;
    QLineEdit* search_input = nullptr;
    QPushButton* upload_file_button = nullptr;
    QPushButton* filter_button = nullptr;
    StyledComboBox* category_filter = nullptr;
    StyledComboBox* favorite_filter = nullptr;
    QFrame* view_switch = nullptr;
    QPushButton* grid_view_button = nullptr;
    QPushButton* list_view_button = nullptr;
    QWidget* file_tools_row = nullptr;
    QVBoxLayout* file_tools_layout = nullptr;
    TransferProgressCard* file_progress_card = nullptr;
    QWidget* selection_bar = nullptr;
    QLabel* selection_label = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* download_selected_button = nullptr;
    QPushButton* clear_selection_button = nullptr;
    QScrollArea* scroll = nullptr;
    QList<ScrollTopFade*> scroll_fades;
    QWidget* footer = nullptr;
    QLabel* items_count_label = nullptr;
    QLabel* storage_info_label = nullptr;
    QProgressBar* storage_progress = nullptr;
    QWidget* page_navigation = nullptr;
    QPushButton* previous_page_button = nullptr;
    QLabel* page_label = nullptr;
    QPushButton* next_page_button = nullptr;
    QPushButton* footer_refresh_button = nullptr;
    GlassInnerGlow* glass_inner_glow = nullptr;
    QPointer<StyledMenu> filter_menu;
    QPointer<QPropertyAnimation> geometry_animation;

    QSystemTrayIcon* tray_icon = nullptr;
    StyledMenu* tray_menu = nullptr;
    QIcon tray_normal_icon;
    QIcon tray_flash_icon;

    QPixmap _liquid_screen_snapshot;
    QRect _liquid_screen_geometry;

    // Asks before "Очистить текущий раздел" removes anything; a themed dialog unless replaced (tests).
    std::function<bool(const QString& title, const QString& text)> confirm_clear;

    // The one operation that shows the current state of history and view; takes no notice of
    // arguments, so it can be connected to any notification.
    void refresh();
    void schedule_cloud_refresh() { view_model.schedule_cloud_refresh(); }
    void schedule_settings_save() { view_model.schedule_settings_save(); }
    void update_search_visibility();
    void update_selection_bar();
    void show_filter_menu();
    QString item_key(const ClipItem& item) const;
    void clear_selection();

    // History cards: the factory of the cards of every view, and the current transfer of each attachment
    // (transfer key → state).
    CardFactory* card_factory = nullptr;
    QHash<QString, TransferState> _attachment_transfers;
    ClipCard* make_card_for_item(const ClipItemPtr& item, bool compact_image = false);
    // The sync explanation a card shows for an item without a server id.
    QString describe_sync_status(const ClipItem& item) const;
    HistoryViewCache* view_cache() const { return _view_cache; }
    // Another account's history is shown: every cached view and remembered position is dropped, the refresh
    // builds the new view, then the dropped hosts are destroyed except the one still on screen.
    void reset_card_views();

    // Frame and layout.
    void toggle_expanded_layout();
    void apply_expanded_layout_state(bool save);
    bool expanded_available() const { return true; }
    QSize layout_size() const;
    QRect bottom_right_geometry(int width, int height) const;
    void apply_target_geometry(int width, int height, bool animate);
    void finish_geometry_animation(int width, int height, const QRect& target);
    void snap_to_bottom_right();
    // Opens the window docked at the lower right of the screen under the pointer, and activates it.
    void show_and_raise();
    void set_always_on_top(bool enabled);
    QString tab_icon_color(bool checked) const;
    AnimatedCopyButton* tab_for_kind(ViewKind kind) const;

    // Theme effects.
    void apply_theme_effects();
    void prepare_liquid_backdrop();
    void update_liquid_backdrop_from_snapshot();
    bool glass_theme() const;

    // Tray.
    void flash_tray_copy();
    void _tray_flash_tick();
    void clear_current();
    // The only way to end the application (tray menu "Выйти").
    void quit_app();
    bool really_quit() const { return _really_quit; }
    // Removes entries older than the retention period when retention is switched on.
    void cleanup_expired();

    // The browser extension's PDF import; answers with the import's result object.
    QJsonObject import_browser_pdf(const QJsonObject& request);

    // Operations whose owners come later; each is a named place the window's controls already call.
    void prefetch_nearby_cloud_page();
    void refresh_from_cloud();
    void choose_files_to_upload();
    void copy_selected_items();
    void download_selected_images();
    void show_settings();

signals:
    // "Очистить текущий раздел" was confirmed; emitted before the local removal, so the cloud deletes
    // can follow from here (any view but the favourites; for texts the server ids).
    void current_view_clear_confirmed(vexlo::ViewKind kind, const QStringList& text_server_ids);
    void settings_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_widgets();
    void build_toolbar(QVBoxLayout* shell_layout);
    void build_search_row(QVBoxLayout* shell_layout);
    void build_selection_bar(QVBoxLayout* shell_layout);
    void build_scroll_area(QVBoxLayout* shell_layout);
    void build_footer(QVBoxLayout* shell_layout);
    void connect_view_model();
    void _build_tray();
    void sync_option_lists();
    void apply_page_navigation(const PageNavigationState& state);
    void set_filter_highlight(bool active);
    void update_tab_icons();
    void update_tabs(int matching_count);
    void _setup_printscreen_tracking();
    void _connect_clipboard();
    void _connect_cloud();

    void build_card_host();

    std::unique_ptr<CardHost> _card_host;
    HistoryViewCache* _view_cache = nullptr;
};

} // namespace vexlo
