// The main window's side of getting entries back out: the copy actions, the rapid-copy set with its
// running borders, saving to files, the multi-selection and its bar, and the feedback sounds. The logic
// lives in the controller classes; this file connects them to the cards, tabs and dialogs.

#include "ui/main_window.h"

#include "cloud/cloud_sync.h"
#include "controller/copy_actions.h"
#include "controller/interface_sounds.h"
#include "controller/item_saver.h"
#include "controller/rapid_copy_set.h"
#include "controller/smart_paste.h"
#include "platform/clipboard_writer.h"
#include "platform/sound_player.h"
#include "settings/settings.h"
#include "ui/card_factory.h"
#include "ui/copied_feedback.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/icons.h"
#include "ui/look/styled_dialog.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace vexlo {
namespace {

constexpr double tab_animation_seconds = 5.0;
constexpr double copy_animation_seconds = 2.0;

} // namespace

void MainWindow::_build_copy_back()
{
    clipboard_writer = open_clipboard_writer(QGuiApplication::clipboard());
    sound_player = open_sound_player();
    ui_sounds = std::make_unique<UiSounds>(settings, *sound_player);
    smart_paste = std::make_unique<SmartPaste>();
    copy_actions = new CopyActions(store, *clipboard_writer, selection, *ui_sounds, *smart_paste, cloud_sync, this);
    rapid_copy = new RapidCopySet(*clipboard_writer, *ui_sounds, *smart_paste, cloud_sync, this);
    copy_actions->rapid_copy = rapid_copy;
    item_saver = new ItemSaver(selection, *copy_actions, cloud_sync, this);

    rapid_copy->hooks.item_key = [this](const ClipItem& item) { return item_key(item); };
    rapid_copy->hooks.sync_rapid_copy_animations
        = [this](const QStringList& keys, double started_at) { sync_rapid_copy_animations(keys, started_at); };
    rapid_copy->hooks.stop_kind_transition_animations = [this] { stop_kind_transition_animations(); };
    rapid_copy->hooks.start_kind_tab_animation = [this](const QString& kind, double started_at) {
        AnimatedCopyButton* tab = kind_tab_button(kind);
        if (!tab)
            return false;
        tab->start_copy_animation(true, started_at, tab_animation_seconds);
        return true;
    };

    item_saver->dialogs.save_file = [this](const QString& title, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, proposed, filter);
    };
    item_saver->dialogs.folder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    show_information
        = [this](const QString& title, const QString& text) { show_styled_information(title, text, this); };
    connect(item_saver, &ItemSaver::save_failed, this, [this](const QString& message) {
        if (show_information)
            show_information(QStringLiteral("Не удалось сохранить"), message);
    });

    connect(&selection, &Selection::changed, this, &MainWindow::refresh);
    connect(copy_actions, &CopyActions::history_changed, this, &MainWindow::refresh);
    connect(&view_model, &ViewModel::kind_switched, rapid_copy, &RapidCopySet::start_kind_transition_animation);

    connect(card_factory, &CardFactory::copy_requested, this, &MainWindow::queue_rapid_copy_item);
    connect(card_factory, &CardFactory::download_requested, this, &MainWindow::download_image_from_menu);
    connect(card_factory, &CardFactory::multi_select_requested, this, &MainWindow::start_multi_select);
    connect(card_factory, &CardFactory::selection_requested, this, &MainWindow::toggle_item_selection);

    copy_actions->connect_cloud();
    item_saver->connect_cloud();
}

void MainWindow::play_ui_sound(const QString& kind)
{
    ui_sounds->play_ui_sound(kind);
}

void MainWindow::queue_rapid_copy_item(const ClipItemPtr& item)
{
    rapid_copy->queue_rapid_copy_item(item);
}

void MainWindow::copy_item(const ClipItemPtr& item)
{
    copy_actions->copy_item(item);
}

void MainWindow::download_image_from_menu(const ClipItemPtr& item)
{
    item_saver->download_image_from_menu(item);
}

void MainWindow::start_multi_select(const ClipItemPtr& item)
{
    selection.start_multi_select(item);
}

void MainWindow::toggle_item_selection(const ClipItemPtr& item, bool selected)
{
    selection.toggle_item_selection(item, selected);
}

void MainWindow::clear_selection()
{
    selection.clear_selection();
}

void MainWindow::copy_selected_items()
{
    if (selection.selected_items().isEmpty())
        return;
    show_button_copied_feedback(copy_selected_button);
    copy_actions->copy_selected_items();
}

void MainWindow::download_selected_images()
{
    item_saver->download_selected_images();
}

void MainWindow::update_selection_bar()
{
    const SelectionBarState state = selection.selection_bar_state(!expanded_layout);
    selection_label->setText(state.label);
    selection_label->setToolTip(state.label_tool_tip);
    // The copied feedback owns the copy button's text for its 650 ms.
    if (copy_selected_button->text() != QStringLiteral("✓"))
        copy_selected_button->setText(state.copy_text);
    copy_selected_button->setFixedWidth(state.copy_width);
    copy_selected_button->setToolTip(state.copy_tool_tip);
    copy_selected_button->setEnabled(state.copy_enabled);
    download_selected_button->setText(state.download_text);
    download_selected_button->setFixedWidth(state.download_width);
    download_selected_button->setToolTip(state.download_tool_tip);
    download_selected_button->setVisible(state.download_visible);
    clear_selection_button->setText(state.cancel_text);
    clear_selection_button->setFixedWidth(state.cancel_width);
    clear_selection_button->setToolTip(state.cancel_tool_tip);
    selection_bar->setVisible(state.visible);
}

void MainWindow::sync_rapid_copy_animations(const QStringList& item_keys, double started_at)
{
    const QIcon check = make_action_icon(QStringLiteral("check"), 17, QColor(0x6C, 0x4C, 0xFF));
    for (const QString& key : item_keys) {
        for (AnimatedCopyButton* button : card_factory->copy_buttons_for(key)) {
            if (!button || !button->isVisible())
                continue;
            button->setIcon(check);
            button->setIconSize(QSize(17, 17));
            button->start_copy_animation(true, started_at, copy_animation_seconds);
        }
    }
}

AnimatedCopyButton* MainWindow::kind_tab_button(const QString& kind) const
{
    if (kind == QLatin1String("all"))
        return all_tab;
    if (kind == QLatin1String("text"))
        return text_tab;
    if (kind == QLatin1String("image"))
        return image_tab;
    if (kind == QLatin1String("attachment"))
        return file_tab;
    if (kind == QLatin1String("favorite"))
        return favorite_tab;
    return nullptr;
}

void MainWindow::stop_kind_transition_animations()
{
    for (AnimatedCopyButton* tab : {all_tab, text_tab, image_tab, file_tab, favorite_tab})
        if (tab)
            tab->stop_copy_animation();
}

} // namespace vexlo
