// The tray icon with its menu and copy flash, and "Очистить текущий раздел".

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "ui/look/icons.h"
#include "ui/look/styled_dialog.h"
#include "ui/look/styled_menu.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace vexlo {

void MainWindow::_build_tray()
{
    _tray_normal_icon = make_icon();
    _tray_flash_icon = make_icon(64, QColor("#F8FAFC"), QColor("#22C55E"));
    _tray_icon = new QSystemTrayIcon(_tray_normal_icon, this);
    _tray_icon->setToolTip(QStringLiteral("Vexlo — история буфера обмена"));
    _tray_menu = new StyledMenu(this);
    _tray_menu->addAction(QStringLiteral("Открыть Vexlo"), this, &MainWindow::show_and_raise);
    _tray_menu->addSeparator();
    _tray_menu->addAction(QStringLiteral("Очистить текущий раздел"), this, &MainWindow::clear_current);
    _tray_menu->addSeparator();
    _tray_menu->addAction(QStringLiteral("Выйти"), this, &MainWindow::quit_app);
    _tray_icon->setContextMenu(_tray_menu);
    connect(_tray_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            show_and_raise();
    });
    _tray_icon->show();

    _controller.confirm_clear = [this](const QString& title, const QString& text) {
        return ask_styled_question(this, title, text, QStringLiteral("Удалить"));
    };
}

void MainWindow::flash_tray_copy()
{
    if (!_tray_icon)
        return;
    _tray_icon->setIcon(_tray_flash_icon);
    _tray_flash_steps = 1;
    _tray_flash_timer.start(); // a new flash restarts a running one
}

void MainWindow::_tray_flash_tick()
{
    if (--_tray_flash_steps > 0)
        return;
    _tray_flash_timer.stop();
    if (_tray_icon)
        _tray_icon->setIcon(_tray_normal_icon);
}

void MainWindow::clear_current()
{
    _controller.clear_current();
}

} // namespace vexlo
