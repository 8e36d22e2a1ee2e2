// The main window's side of getting entries back out: the cards' copy, download and selection requests,
// the selection bar, the running borders of a rapid-copy set on copy buttons and tabs, and the dialogs of
// saving. The logic lives in the controller's classes; this file only connects widgets to them.

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "controller/item_saver.h"
#include "controller/rapid_copy_set.h"
#include "controller/selection.h"
#include "ui/card_factory.h"
#include "ui/copied_feedback.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/icons.h"
#include "ui/look/styled_dialog.h"

#include <QFileDialog>
#include <QSystemTrayIcon>
#include <QLabel>
#include <QPushButton>

namespace vexlo {
namespace {

constexpr double tab_animation_seconds = 5.0;
constexpr double copy_animation_seconds = 2.0;

} // namespace

void MainWindow::connect_copy_back()
{
    AppController& controller = _controller;
    connect(_card_factory, &CardFactory::copy_requested, &controller, &AppController::queue_rapid_copy_item);
    connect(_card_factory, &CardFactory::download_requested, &controller, &AppController::download_image_from_menu);
    connect(_card_factory, &CardFactory::multi_select_requested, &controller, &AppController::start_multi_select);
    connect(_card_factory, &CardFactory::selection_requested, &controller, &AppController::toggle_item_selection);
    connect(_copy_selected_button, &QPushButton::clicked, this, &MainWindow::copy_selected_items);
    connect(_download_selected_button, &QPushButton::clicked, this, &MainWindow::download_selected_images);

    RapidCopySet::Hooks& hooks = controller.rapid_copy().hooks;
    hooks.sync_rapid_copy_animations
        = [this](const QStringList& keys, double started_at) { sync_rapid_copy_animations(keys, started_at); };
    hooks.stop_kind_transition_animations = [this] { stop_kind_transition_animations(); };
    hooks.start_kind_tab_animation = [this](ViewKind kind, double started_at) {
        AnimatedCopyButton* tab = tab_for_kind(kind);
        if (!tab)
            return false;
        tab->start_copy_animation(true, started_at, tab_animation_seconds);
        return true;
    };

    ItemSaver::Dialogs& dialogs = controller.item_saver().dialogs;
    dialogs.save_file = [this](const QString& title, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };
    dialogs.folder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    show_information
        = [this](const QString& title, const QString& text) { show_styled_information(title, text, this); };
    connect(&controller, &AppController::tray_message, this,
        [this](const QString& title, const QString& text, int ms, TrayIcon icon) {
            if (_tray_icon)
                _tray_icon->showMessage(title, text,
                    icon == TrayIcon::warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, ms);
        });
    connect(&controller, &AppController::message_for_user, this, [this](const QString& title, const QString& text) {
        if (show_information)
            show_information(title, text);
    });
}

void MainWindow::clear_selection()
{
    _controller.clear_selection();
}

void MainWindow::copy_selected_items()
{
    if (_selection.selected_items().isEmpty())
        return;
    show_button_copied_feedback(_copy_selected_button);
    _controller.copy_selected_items();
}

void MainWindow::download_selected_images()
{
    _controller.download_selected_images();
}

void MainWindow::update_selection_bar()
{
    const SelectionBarState state = _selection.selection_bar_state(!_expanded_layout);
    // The widths are those of the design's font; a wider system font widens a button to hold its word.
    const auto fit = [](QPushButton* button, const QString& text, int width) {
        button->setText(text);
        button->setFixedWidth(std::max(width, text.isEmpty() ? 0 : button->sizeHint().width()));
    };
    _selection_label->setText(state.label);
    _selection_label->setToolTip(state.label_tool_tip);
    // The copied feedback owns the copy button's text for its 650 ms.
    if (_copy_selected_button->text() != QStringLiteral("✓"))
        fit(_copy_selected_button, state.copy_text, state.copy_width);
    _copy_selected_button->setToolTip(state.copy_tool_tip);
    _copy_selected_button->setEnabled(state.copy_enabled);
    fit(_download_selected_button, state.download_text, state.download_width);
    _download_selected_button->setToolTip(state.download_tool_tip);
    _download_selected_button->setVisible(state.download_visible);
    fit(_clear_selection_button, state.cancel_text, state.cancel_width);
    _clear_selection_button->setToolTip(state.cancel_tool_tip);
    _selection_bar->setVisible(state.visible);
}

void MainWindow::sync_rapid_copy_animations(const QStringList& item_keys, double started_at)
{
    const QIcon check = make_action_icon(QStringLiteral("check"), 17, QColor(0x6C, 0x4C, 0xFF));
    for (const QString& key : item_keys) {
        for (AnimatedCopyButton* button : _card_factory->copy_buttons_for(key)) {
            if (!button || !button->isVisible())
                continue;
            button->setIcon(check);
            button->setIconSize(QSize(17, 17));
            button->start_copy_animation(true, started_at, copy_animation_seconds);
        }
    }
}

void MainWindow::stop_kind_transition_animations()
{
    for (AnimatedCopyButton* tab : {_all_tab, _text_tab, _image_tab, _file_tab, _favorite_tab})
        if (tab)
            tab->stop_copy_animation();
}

} // namespace vexlo
