#include "ui/main_window.h"

#include "cloud/cloud_sync.h"

#include "common/constants.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "controller/clipboard_capture.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/icons.h"
#include "ui/look/styled_menu.h"
#include "ui/card_host.h"
#include "ui/look/transfer_progress_card.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>

namespace vexlo {

MainWindow::MainWindow(QApplication* application, HistoryStore& history, Settings& preferences)
    : app(application)
    , store(history)
    , settings(preferences)
    , view_model(history, preferences)
    , settings_save_timer(view_model.settings_save_timer)
    , expanded_layout(preferences.expanded_layout)
{
    liquid_backdrop_timer.setSingleShot(true);
    liquid_backdrop_timer.setInterval(80);
    connect(&liquid_backdrop_timer, &QTimer::timeout, this, &MainWindow::update_liquid_backdrop_from_snapshot);
    tray_flash_timer.setInterval(160);
    connect(&tray_flash_timer, &QTimer::timeout, this, &MainWindow::_tray_flash_tick);

    cloud_sync = new CloudSync(settings, this);

    setWindowTitle(APP_NAME);
    setWindowIcon(make_icon());
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);

    build_widgets();
    build_card_host();
    connect_view_model();
    apply_expanded_layout_state(false);
    _build_tray();
    _setup_printscreen_tracking();
    _connect_clipboard();
    _connect_cloud();

    cleanup_timer.setInterval(60000);
    connect(&cleanup_timer, &QTimer::timeout, this, &MainWindow::cleanup_expired);
    cleanup_timer.start();
    cleanup_expired();
    refresh();
}

MainWindow::~MainWindow() = default;

void MainWindow::_setup_printscreen_tracking()
{
    clipboard_capture = new ClipboardCapture(store, settings, _ignore_clipboard, this);
    clipboard_capture->_setup_printscreen_tracking();
}

void MainWindow::_connect_clipboard()
{
    clipboard_capture->_connect_clipboard(QGuiApplication::clipboard());
    connect(clipboard_capture, &ClipboardCapture::clip_captured, this, [this] {
        refresh();
        flash_tray_copy();
    });
}

void MainWindow::reset_clipboard_ignore()
{
    clipboard_capture->reset_clipboard_ignore();
}

void MainWindow::connect_view_model()
{
    connect(&view_model, &ViewModel::refresh_requested, this, &MainWindow::refresh);
    connect(&view_model, &ViewModel::page_navigation_changed, this, &MainWindow::apply_page_navigation);
    connect(&view_model, &ViewModel::filter_active_changed, this, &MainWindow::set_filter_highlight);
    connect(&view_model, &ViewModel::search_visibility_changed, this, &MainWindow::update_search_visibility);
    connect(&view_model, &ViewModel::option_lists_changed, this, &MainWindow::sync_option_lists);
    connect(
        &view_model, &ViewModel::scroll_to_top_requested, this, [this] { scroll->verticalScrollBar()->setValue(0); });
    connect(&view_model, &ViewModel::search_text_reset, this, [this] {
        const QSignalBlocker blocker(search_input);
        search_input->clear();
    });
    connect(&view_model, &ViewModel::current_kind_changed, this, [this](const QString& kind) {
        if (AnimatedCopyButton* tab = tab_for_kind(kind))
            tab->setChecked(true);
    });
    connect(&view_model, &ViewModel::view_mode_changed, this, [this](const QString& mode) {
        grid_view_button->setChecked(mode == QLatin1String("grid"));
        list_view_button->setChecked(mode == QLatin1String("list"));
    });
}

QString MainWindow::item_key(const ClipItem& item) const
{
    return store._storage_key(const_cast<ClipItem&>(item));
}

void MainWindow::refresh()
{
    if (_refreshing_scrolls)
        return; // the running refresh already shows the newest state
    _refreshing_scrolls = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard {_refreshing_scrolls};

    const int scroll_value = scroll->verticalScrollBar()->value();
    if (!selected_keys.isEmpty()) {
        QSet<QString> present;
        for (const ClipItemPtr& item : store.items)
            if (item)
                present.insert(item_key(*item));
        selected_keys.intersect(present);
    }
    update_selection_bar();

    const QString kind = view_model.current_kind;
    const ClipItems matching = view_model.matching_items_for_kind(kind);
    const ClipItems page = view_model.page_items_for_kind(kind, matching);
    const CardHostView view = _card_host->cached_items_host(kind, page);
    _card_host->replace_scroll_widget_preserving_position(scroll, view.host, scroll_value, view.key);
    for (ScrollTopFade* fade : scroll_fades)
        fade->raise();

    const int total = int(matching.size());
    items_count_label->setText(view_model.footer_text(total));
    view_model.update_page_navigation(total);
    update_tabs(total);
    QTimer::singleShot(0, this, &MainWindow::prefetch_nearby_cloud_page);
    ++refresh_count;
}

void MainWindow::update_tabs(int)
{
    view_model.counts();
    for (const ViewKind& entry : view_kinds()) {
        AnimatedCopyButton* tab = tab_for_kind(entry.kind);
        tab->setText(expanded_layout ? entry.label : QString());
        tab->setToolTip(view_model.tab_tool_tip(entry.kind));
    }
}

void MainWindow::cleanup_expired()
{
    if (!settings.retention_enabled)
        return;
    if (store.remove_expired(settings.retention_hours) > 0)
        refresh();
}

void MainWindow::apply_page_navigation(const PageNavigationState& state)
{
    page_label->setText(state.label);
    previous_page_button->setEnabled(state.previous_enabled);
    next_page_button->setEnabled(state.next_enabled);
    page_navigation->setVisible(state.visible);
}

void MainWindow::set_filter_highlight(bool active)
{
    filter_button->setProperty("activeFilter", active);
    filter_button->style()->unpolish(filter_button);
    filter_button->style()->polish(filter_button);
}

void MainWindow::sync_option_lists()
{
    const QSignalBlocker category_blocker(category_filter);
    const QSignalBlocker favorite_blocker(favorite_filter);
    category_filter->setCurrentIndex(view_model.category_filter.current_index);
    favorite_filter->setCurrentIndex(view_model.favorite_filter.current_index);
}

void MainWindow::update_search_visibility()
{
    const bool files = view_model.current_kind == QLatin1String("attachment");
    search_row->setVisible(true);
    file_tools_row->setVisible(files && file_progress_card && !file_progress_card->isHidden());
    upload_file_button->setVisible(files);
    category_filter->setVisible(false);
    favorite_filter->setVisible(false);
    filter_button->setVisible(true);
}

void MainWindow::update_selection_bar()
{
    const bool visible = selection_mode || !selected_keys.isEmpty();
    selection_label->setText(QStringLiteral("Выбрано: %1").arg(selected_keys.size()));
    selection_bar->setVisible(visible);
}

void MainWindow::clear_selection()
{
    selected_keys.clear();
    selection_mode = false;
    refresh();
}

void MainWindow::show_filter_menu()
{
    const FilterMenuContents contents = view_model.filter_menu_contents();
    auto* menu = new StyledMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add_entries = [this](QMenu* target, const QList<FilterMenuEntry>& entries) {
        for (const FilterMenuEntry& entry : entries) {
            QAction* action = target->addAction(entry.label);
            action->setCheckable(true);
            action->setChecked(entry.checked);
            const QString value = entry.value;
            const FilterMenuEntry::Operation operation = entry.operation;
            connect(action, &QAction::triggered, this, [this, value, operation] {
                if (operation == FilterMenuEntry::Operation::content_type)
                    view_model.set_content_type_filter(value);
                else if (operation == FilterMenuEntry::Operation::category)
                    view_model.set_category_filter_from_menu(value);
                else
                    view_model.set_favorite_filter_from_menu(value);
            });
        }
    };
    add_entries(menu, contents.entries);
    if (!contents.submenu_title.isEmpty())
        add_entries(menu->addMenu(contents.submenu_title), contents.submenu_entries);
    menu->addSeparator();
    connect(menu->addAction(contents.reset_label), &QAction::triggered, &view_model, &ViewModel::reset_search_filter);
    filter_menu = menu;
    menu->popup(filter_button->mapToGlobal(QPoint(0, filter_button->height() + 4)));
}

void MainWindow::quit_app()
{
    _really_quit = true;
    store.close();
    if (settings_save_timer.isActive()) {
        settings_save_timer.stop();
        settings.save();
    }
    if (tray_icon)
        tray_icon->hide();
    QCoreApplication::quit();
}

QJsonObject MainWindow::import_browser_pdf(const QJsonObject& request)
{
    Q_UNUSED(request);
    return QJsonObject {{QStringLiteral("ok"), false},
        {QStringLiteral("error"), QStringLiteral("Импорт PDF из браузера пока недоступен")}};
}

// The cloud client pages in older history here once it exists.
void MainWindow::prefetch_nearby_cloud_page()
{
}

// Without a cloud client the footer's refresh button shows the local state again.
void MainWindow::refresh_from_cloud()
{
    refresh();
}

void MainWindow::choose_files_to_upload()
{
}
void MainWindow::copy_selected_items()
{
}
void MainWindow::download_selected_images()
{
}

void MainWindow::show_settings()
{
    emit settings_requested();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_really_quit) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
    if (tray_icon)
        tray_icon->showMessage(APP_NAME, QStringLiteral("Приложение продолжает сохранять историю в трее."),
            QSystemTrayIcon::Information, 1800);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace vexlo
