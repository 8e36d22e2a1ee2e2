#pragma once

#include "ui/look/styled_menu.h"
#include "ui/main_window.h"

#include <QPropertyAnimation>

namespace vexlo {

// What tests, benchmarks and the screenshot program reach inside the main window beyond its object names:
// controls that share an object name, timers and the theme's screen picture.
struct MainWindowProbe {
    explicit MainWindowProbe(MainWindow& window)
        : w(window)
    {
    }
    MainWindow& w;

    TitleBar* title_bar() const { return w._title_bar; }
    AnimatedCopyButton* tab(ViewKind kind) const { return w.tab_for_kind(kind); }
    QList<AnimatedCopyButton*> tabs() const
    {
        return {w._all_tab, w._text_tab, w._image_tab, w._file_tab, w._favorite_tab};
    }
    QLineEdit* search_input() const { return w._search_input; }
    QHBoxLayout* search_layout() const { return w._search_layout; }
    QPushButton* upload_file_button() const { return w._upload_file_button; }
    QPushButton* filter_button() const { return w._filter_button; }
    QPushButton* grid_view_button() const { return w._grid_view_button; }
    QPushButton* list_view_button() const { return w._list_view_button; }
    QWidget* selection_bar() const { return w._selection_bar; }
    QLabel* selection_label() const { return w._selection_label; }
    QPushButton* copy_selected_button() const { return w._copy_selected_button; }
    QPushButton* download_selected_button() const { return w._download_selected_button; }
    QPushButton* clear_selection_button() const { return w._clear_selection_button; }
    QScrollArea* scroll() const { return w._scroll; }
    QList<ScrollTopFade*> scroll_fades() const { return w._scroll_fades; }
    QLabel* items_count_label() const { return w._items_count_label; }
    QLabel* storage_info_label() const { return w._storage_info_label; }
    QWidget* page_navigation() const { return w._page_navigation; }
    QLabel* page_label() const { return w._page_label; }
    QPushButton* previous_page_button() const { return w._previous_page_button; }
    QPushButton* next_page_button() const { return w._next_page_button; }
    QVBoxLayout* outer_layout() const { return w._outer_layout; }
    FrostedBackdrop* liquid_backdrop() const { return w._liquid_backdrop; }
    GlassInnerGlow* glass_inner_glow() const { return w._glass_inner_glow; }
    QGraphicsDropShadowEffect* shell_glow() const { return w._shell_glow; }
    StyledMenu* filter_menu() const { return w._filter_menu; }
    QPropertyAnimation* geometry_animation() const { return w._geometry_animation; }
    QSystemTrayIcon* tray_icon() const { return w._tray_icon; }
    StyledMenu* tray_menu() const { return w._tray_menu; }
    const QIcon& tray_flash_icon() const { return w._tray_flash_icon; }
    QTimer& tray_flash_timer() const { return w._tray_flash_timer; }
    HistoryViewCache* view_cache() const { return w._view_cache; }
    CardFactory* card_factory() const { return w._card_factory; }
    QPixmap& liquid_screen_snapshot() const { return w._liquid_screen_snapshot; }
    QRect& liquid_screen_geometry() const { return w._liquid_screen_geometry; }
};

} // namespace vexlo
