#pragma once

#include <QKeySequenceEdit>

namespace vexlo {

// The key editor of the settings dialog: one key combination, read as portable text. Plain Tab and
// Shift+Tab still move the focus, and plain Enter and Escape reach the dialog (default button, cancel):
// none of them is a usable global hotkey.
class HotkeyEditor : public QKeySequenceEdit {
    Q_OBJECT

public:
    explicit HotkeyEditor(const QString& text, QWidget* parent = nullptr);

    QString hotkey_text() const;

protected:
    bool event(QEvent* event) override;
};

} // namespace vexlo
