#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vexlo {

// The program's modal dialog: frameless and translucent, a rounded panel with a header (title and a close
// button) that drags the dialog; callers add their content to `root`.
class StyledDialog : public QDialog {
    Q_OBJECT

public:
    StyledDialog(QWidget* parent, const QString& title, int width = 245);

    // A row with a stretch, the secondary button that rejects (when `reject_text` is not empty) and the
    // primary button that accepts (returned).
    QPushButton* add_actions(const QString& accept_text, const QString& reject_text = QStringLiteral("Отмена"));

    QWidget* panel = nullptr;
    QVBoxLayout* root = nullptr;

    // Before the dialog first shows, its height follows its content at its fixed width: word-wrapped texts
    // need more lines than the size computed before the style sheet set their font.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _header = nullptr;
    QLabel* _title = nullptr;
    std::optional<QPoint> _drag_position;
};

// A question with the primary button `accept_text` and "Отмена"; true when the user accepted.
bool ask_styled_question(QWidget* parent, const QString& title, const QString& text, const QString& accept_text);

// A dialog of width 390 with the message and the single button "Понятно"; returns when it is closed.
void show_styled_information(const QString& title, const QString& message, QWidget* parent = nullptr);

} // namespace vexlo
