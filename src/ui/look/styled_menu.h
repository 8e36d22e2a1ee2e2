#pragma once

#include <QComboBox>
#include <QMenu>

namespace vexlo {

// The themed popup menu: frameless, without the system shadow, on a translucent background so that the
// style sheet's rounded panel shows.
class StyledMenu : public QMenu {
    Q_OBJECT

public:
    explicit StyledMenu(const QString& title = QString(), QWidget* parent = nullptr);
    explicit StyledMenu(QWidget* parent)
        : StyledMenu(QString(), parent)
    {
    }

    // Creates and adds a themed submenu.
    StyledMenu* addMenu(const QString& title);
    QAction* addMenu(QMenu* menu) { return QMenu::addMenu(menu); }
};

// The themed combo box: a frameless list with uniform rows in a translucent, frameless popup window.
class StyledComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit StyledComboBox(QWidget* parent = nullptr);

    void showPopup() override;

private:
    void prepare_popup_window();
};

} // namespace vexlo
