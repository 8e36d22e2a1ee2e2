// The window's side of the system-wide hotkeys: showing and hiding itself, the expanded layout, the quick
// menu trigger, and the dialog that gives a favourite text its hotkey.

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "controller/hotkey_controller.h"
#include "ui/card_factory.h"
#include "ui/look/styled_dialog.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace vexlo {

void MainWindow::connect_hotkeys()
{
    PasteHotkeys* paste_hotkeys = _controller.paste_hotkeys();
    if (!paste_hotkeys)
        return;
    HotkeyController& hotkeys = paste_hotkeys->hotkeys();
    connect(&hotkeys, &HotkeyController::toggle_window_requested, this, &MainWindow::toggle_window);
    connect(&hotkeys, &HotkeyController::expanded_layout_toggle_requested, this, &MainWindow::toggle_expanded_layout);
    connect(&hotkeys, &HotkeyController::quick_menu_requested, this, &MainWindow::show_quick_paste_menu);
    // The first popup is built when it is first asked for, not ahead at start: a popup made ahead right
    // after start cost the first hotkey press its paste on X11 about every other time.
    connect(_card_factory, &CardFactory::hotkey_requested, this, &MainWindow::assign_favorite_hotkey);
}

void MainWindow::toggle_window()
{
    if (isVisible() && !isMinimized())
        hide();
    else
        show_and_raise();
}

void MainWindow::assign_favorite_hotkey(const ClipItemPtr& item)
{
    PasteHotkeys* paste_hotkeys = _controller.paste_hotkeys();
    if (!item || !paste_hotkeys)
        return;
    StyledDialog dialog(this, QStringLiteral("Горячая клавиша"), 320);
    auto* text = new QLabel(QStringLiteral("Комбинация для быстрой вставки избранного текста"), dialog.panel);
    text->setWordWrap(true);
    dialog.root->addWidget(text);
    auto* editor = new QKeySequenceEdit(QKeySequence(item->favorite_hotkey, QKeySequence::PortableText), dialog.panel);
    editor->setObjectName(QStringLiteral("favoriteHotkeyEdit"));
    // One key combination only: the editor would otherwise collect up to four.
    connect(editor, &QKeySequenceEdit::keySequenceChanged, editor, [editor](const QKeySequence& sequence) {
        if (sequence.count() > 1)
            editor->setKeySequence(QKeySequence(sequence[0]));
    });
    dialog.root->addWidget(editor);
    dialog.add_actions(QStringLiteral("Сохранить"));
    editor->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QKeySequence sequence = editor->keySequence();
    if (sequence.isEmpty())
        return;
    paste_hotkeys->hotkeys().set_favorite_hotkey(item, QKeySequence(sequence[0]).toString(QKeySequence::PortableText));
}

} // namespace vexlo
