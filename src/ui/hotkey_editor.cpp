#include "ui/hotkey_editor.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vexlo {

HotkeyEditor::HotkeyEditor(const QString& text, QWidget* parent)
    : QKeySequenceEdit(QKeySequence(text, QKeySequence::PortableText), parent)
{
    setObjectName(QStringLiteral("hotkeyEditor"));
    setMinimumHeight(38);
    // The inner field draws the editor: it takes the full height too.
    if (auto* field = findChild<QLineEdit*>())
        field->setMinimumHeight(38);
    // One key combination only: the editor would otherwise collect up to four.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        if (sequence.count() > 1)
            setKeySequence(QKeySequence(sequence[0]));
    });
}

QString HotkeyEditor::hotkey_text() const
{
    const QKeySequence sequence = keySequence();
    if (sequence.isEmpty())
        return {};
    return QKeySequence(sequence[0]).toString(QKeySequence::PortableText);
}

bool HotkeyEditor::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool plain
            = modifiers == Qt::NoModifier || (modifiers == Qt::ShiftModifier && key->key() == Qt::Key_Backtab);
        if (plain) {
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (event->type() == QEvent::KeyPress)
                    focusNextPrevChild(key->key() == Qt::Key_Tab);
                event->accept();
                return true;
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Left to the dialog.
                event->ignore();
                return false;
            default:
                break;
            }
        }
    }
    return QKeySequenceEdit::event(event);
}

} // namespace vexlo
