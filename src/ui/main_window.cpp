#include "ui/main_window.h"

#include "common/constants.h"
#include "controller/app_controller.h"
#include "controller/attachment_transfers.h"
#include "controller/cloud_merge.h"
#include "controller/view_model.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/card_host.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/icons.h"
#include "ui/look/styled_menu.h"
#include "ui/look/transfer_progress_card.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>

namespace vexlo {

MainWindow::MainWindow(AppController& controller, QWidget* parent)
    : QMainWindow(parent)
    , _controller(controller)
    , _store(controller.store())
    , _settings(controller.settings())
    , _view_model(controller.view_model())
    , _selection(controller.selection())
    , _expanded_layout(controller.settings().expanded_layout)
{
    _liquid_backdrop_timer.setSingleShot(true);
    _liquid_backdrop_timer.setInterval(80);
    connect(&_liquid_backdrop_timer, &QTimer::timeout, this, &MainWindow::update_liquid_backdrop_from_snapshot);
    _tray_flash_timer.setInterval(160);
    connect(&_tray_flash_timer, &QTimer::timeout, this, &MainWindow::_tray_flash_tick);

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
    connect_controller();
    _controller.start();
    connect_hotkeys();
    connect_settings();
    refresh();
}

MainWindow::~MainWindow() = default;

void MainWindow::connect_controller()
{
    connect(&_controller, &AppController::history_changed, this, &MainWindow::refresh);
    connect(&_controller, &AppController::clip_captured, this, &MainWindow::flash_tray_copy);
    connect(&_controller, &AppController::clip_received, this, &MainWindow::flash_tray_copy);
    connect(&_controller, &AppController::storage_changed, this, &MainWindow::_show_storage);
    AttachmentTransfers& transfers = _controller.transfers();
    connect(&transfers, &AttachmentTransfers::local_only_warning, this, [this](const QString& message) {
        if (_tray_icon)
            _tray_icon->showMessage(APP_NAME, message, QSystemTrayIcon::Warning, 5000);
    });
    connect(&transfers, &AttachmentTransfers::download_progress, this,
        [this](const QString& action, const QString& name, qint64 done, qint64 total) {
            if (!_file_progress_card)
                return;
            _file_progress_card->set_progress(action, name, done, total);
            _file_tools_row->setVisible(_view_model.current_kind == ViewKind::attachment);
        });
    connect(&transfers, &AttachmentTransfers::download_progress_finished, this, [this] {
        if (!_file_progress_card)
            return;
        _file_progress_card->stop_animation();
        _file_tools_row->setVisible(false);
    });
    connect(&_controller, &AppController::cloud_error, this, [this](const QString& message) {
        if (_tray_icon)
            _tray_icon->showMessage(APP_NAME, message, QSystemTrayIcon::Warning, 4000);
    });
    connect(&_controller, &AppController::account_switched, this, &MainWindow::reset_card_views);
    connect_copy_back();
}

void MainWindow::connect_view_model()
{
    connect(&_view_model, &ViewModel::page_navigation_changed, this, &MainWindow::apply_page_navigation);
    connect(&_view_model, &ViewModel::filter_active_changed, this, &MainWindow::set_filter_highlight);
    connect(&_view_model, &ViewModel::search_visibility_changed, this, &MainWindow::update_search_visibility);
    connect(
        &_view_model, &ViewModel::scroll_to_top_requested, this, [this] { _scroll->verticalScrollBar()->setValue(0); });
    connect(&_view_model, &ViewModel::search_text_reset, this, [this] {
        const QSignalBlocker blocker(_search_input);
        _search_input->clear();
    });
    connect(&_view_model, &ViewModel::current_kind_changed, this, [this](ViewKind kind) {
        if (AnimatedCopyButton* tab = tab_for_kind(kind))
            tab->setChecked(true);
    });
    connect(&_view_model, &ViewModel::view_mode_changed, this, [this](ViewMode mode) {
        _grid_view_button->setChecked(mode == ViewMode::grid);
        _list_view_button->setChecked(mode == ViewMode::list);
    });
}

QString MainWindow::item_key(const ClipItem& item) const
{
    return _controller.item_key(item);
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

    const int scroll_value = _scroll->verticalScrollBar()->value();
    _selection.keep_present(_store);
    update_selection_bar();

    const ViewKind kind = _view_model.current_kind;
    const ClipItems matching = _view_model.matching_items_for_kind(kind);
    const ClipItems page = _view_model.page_items_for_kind(kind, matching);
    const CardHostView view = _card_host->cached_items_host(kind, page);
    _card_host->replace_scroll_widget_preserving_position(_scroll, view.host, scroll_value, view.key);
    for (ScrollTopFade* fade : _scroll_fades)
        fade->raise();

    const int total = int(matching.size());
    _items_count_label->setText(_view_model.footer_text(total));
    _view_model.update_page_navigation(total);
    update_tabs();
    ++_refresh_count;
    // Older cloud history is paged in once the view nears the end of what is stored here.
    QTimer::singleShot(0, &_controller.cloud_merge(), &CloudMerge::prefetch_nearby_cloud_page);
}

// The upload button of the "attachment" view (AttachmentTransfers::upload_attachment_path for each file).
void MainWindow::choose_files_to_upload()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Выберите файлы для загрузки"));
    bool added = false;
    for (const QString& path : paths)
        added = _controller.transfers().upload_attachment_path(path) || added;
    if (added)
        refresh();
}

// The footer's storage label and bar (CloudMerge::apply_cloud_limits, update_cloud_status).
void MainWindow::_show_storage()
{
    const StorageDisplay& storage = _controller.cloud_merge().storage();
    _storage_info_label->setText(storage.label);
    _storage_info_label->setToolTip(storage.tooltip);
    _storage_progress->setValue(storage.bar);
    _storage_progress->setToolTip(storage.tooltip);
    if (_settings.expanded_layout)
        refresh();
}

void MainWindow::update_tabs()
{
    for (const ViewKindTab& entry : view_kinds()) {
        AnimatedCopyButton* tab = tab_for_kind(entry.kind);
        tab->setText(_expanded_layout ? entry.label : QString());
        tab->setToolTip(_view_model.tab_tool_tip(entry.kind));
    }
}

void MainWindow::apply_page_navigation(const PageNavigationState& state)
{
    _page_label->setText(state.label);
    _previous_page_button->setEnabled(state.previous_enabled);
    _next_page_button->setEnabled(state.next_enabled);
    _page_navigation->setVisible(state.visible);
}

void MainWindow::set_filter_highlight(bool active)
{
    _filter_button->setProperty("activeFilter", active);
    _filter_button->style()->unpolish(_filter_button);
    _filter_button->style()->polish(_filter_button);
}

void MainWindow::update_search_visibility()
{
    const bool files = _view_model.current_kind == ViewKind::attachment;
    _search_row->setVisible(true);
    _file_tools_row->setVisible(files && _file_progress_card && !_file_progress_card->isHidden());
    _upload_file_button->setVisible(files);
    _filter_button->setVisible(true);
}

void MainWindow::show_filter_menu()
{
    const FilterMenuContents contents = _view_model.filter_menu_contents();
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
                    _view_model.set_content_type_filter(value);
                else if (operation == FilterMenuEntry::Operation::category)
                    _view_model.set_category_filter_from_menu(value);
                else
                    _view_model.set_favorite_filter_from_menu(value);
            });
        }
    };
    add_entries(menu, contents.entries);
    if (!contents.submenu_title.isEmpty())
        add_entries(menu->addMenu(contents.submenu_title), contents.submenu_entries);
    menu->addSeparator();
    connect(menu->addAction(contents.reset_label), &QAction::triggered, &_view_model, &ViewModel::reset_search_filter);
    _filter_menu = menu;
    menu->popup(_filter_button->mapToGlobal(QPoint(0, _filter_button->height() + 4)));
}

void MainWindow::quit_app()
{
    _really_quit = true;
    _controller.shut_down();
    if (_tray_icon)
        _tray_icon->hide();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_really_quit) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
    if (_tray_icon)
        _tray_icon->showMessage(APP_NAME, QStringLiteral("Приложение продолжает сохранять историю в трее."),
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
