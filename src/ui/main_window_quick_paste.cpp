// The window's side of the quick paste popup: opening it at the cursor over a copy of the history,
// wiring its notifications to the controller, the layout button and the footer actions.

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "controller/quick_paste.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/quick_paste_popup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace vexlo {
namespace {

// After a popup closed, the next one is built once the paste (85 + 100 ms) is through.
constexpr int prepare_delay_ms = 400;

} // namespace

void MainWindow::prepare_quick_paste_popup()
{
    if (_prepared_quick_paste && _prepared_quick_paste->theme() == _settings.theme && _prepared_items == _store.items
        && _prepared_revision == _store.revision)
        return;
    delete _prepared_quick_paste.data();
    auto* popup = new QuickPastePopup(_store.items, _settings.theme);
    popup->language_button->show();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    popup->prepare(QuickPasteModel::popup_geometry(
        QPoint(), screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt)
                       .size());
    _prepared_quick_paste = popup;
    _prepared_items = _store.items;
    _prepared_revision = _store.revision;
}

void MainWindow::show_quick_paste_menu()
{
    show_quick_paste_menu_at(std::nullopt);
}

void MainWindow::show_quick_paste_menu_at(std::optional<QPoint> cursor)
{
    // The old popup goes without handing the focus back: the new one takes it.
    if (_quick_paste_handled)
        *_quick_paste_handled = true;
    if (_quick_paste_popup)
        _quick_paste_popup->close();
    QuickPaste& actions = _controller.quick_paste();
    // Set once the popup closes for a reason of its own (a paste, a footer action, a newer popup); a popup
    // that just goes (Escape, a click outside) gives the focus back to the application it opened over.
    auto handled = std::make_shared<bool>(false);
    _quick_paste_handled = handled;
    // The popup built ahead when it still fits: the same theme, and a fresh copy when the history changed.
    QuickPastePopup* popup = _prepared_quick_paste;
    _prepared_quick_paste = nullptr;
    if (popup && popup->theme() != _settings.theme) {
        delete popup;
        popup = nullptr;
    }
    if (!popup)
        popup = new QuickPastePopup(_store.items, _settings.theme);
    else if (_prepared_items != _store.items || _prepared_revision != _store.revision)
        popup->set_items(_store.items);
    _prepared_items.clear();
    popup->language_button->setText(current_keyboard_language_label());
    popup->language_button->show();
    connect(popup->language_button, &QPushButton::clicked, this, &MainWindow::toggle_quick_popup_language);
    connect(popup, &QuickPastePopup::item_requested, this, [this, &actions, handled](const ClipItemPtr& item) {
        *handled = true;
        close_quick_paste_popup();
        actions.quick_paste_item(item);
    });
    connect(popup, &QuickPastePopup::copy_requested, &actions, &QuickPaste::copy_item);
    connect(popup, &QuickPastePopup::favorite_requested, &actions, &QuickPaste::set_favorite);
    connect(popup, &QuickPastePopup::settings_requested, this, [this, handled] {
        *handled = true;
        open_settings_from_quick_menu();
    });
    connect(popup, &QuickPastePopup::clear_requested, this, [this, handled] {
        *handled = true;
        clear_all_from_quick_menu();
    });
    connect(popup, &QuickPastePopup::discarded, this, [this, popup, handled, &actions] {
        if (!*handled)
            actions.popup_dismissed();
        if (_quick_paste_popup == popup || !_quick_paste_popup) {
            _quick_paste_popup = nullptr;
            _quick_search_field = nullptr;
            _quick_language_button = nullptr;
        }
        if (_controller.paste_hotkeys())
            QTimer::singleShot(prepare_delay_ms, this, &MainWindow::prepare_quick_paste_popup);
    });
    _quick_paste_popup = popup;
    _quick_search_field = popup->search;
    _quick_language_button = popup->language_button;
    if (cursor)
        popup->show_at(*cursor);
    else
        popup->show_at_cursor();
}

QuickPastePopup* MainWindow::quick_paste_popup() const
{
    return _quick_paste_popup;
}

void MainWindow::close_quick_paste_popup()
{
    if (_quick_paste_popup)
        _quick_paste_popup->close();
}

QString MainWindow::current_keyboard_language_label() const
{
    return _controller.quick_paste().current_keyboard_language_label();
}

void MainWindow::toggle_keyboard_language()
{
    _controller.quick_paste().toggle_keyboard_language();
    if (_quick_language_button)
        _quick_language_button->setText(current_keyboard_language_label());
    if (_quick_search_field)
        _quick_search_field->setFocus(Qt::OtherFocusReason);
}

void MainWindow::toggle_quick_popup_language()
{
    toggle_keyboard_language();
    if (_quick_paste_popup) {
        _quick_paste_popup->language_button->setText(current_keyboard_language_label());
        _quick_paste_popup->search->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::open_settings_from_quick_menu()
{
    close_quick_paste_popup();
    show_and_raise();
    QTimer::singleShot(80, this, &MainWindow::show_settings);
}

void MainWindow::clear_all_from_quick_menu()
{
    close_quick_paste_popup();
    if (!_controller.confirm_clear
        || !_controller.confirm_clear(QuickPaste::clear_all_title(), QuickPaste::clear_all_question()))
        return;
    _controller.quick_paste().clear_all();
}

} // namespace vexlo
