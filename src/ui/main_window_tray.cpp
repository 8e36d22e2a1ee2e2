// The tray icon with its menu and copy flash, and "Очистить текущий раздел".

#include "ui/main_window.h"

#include "history/history_store.h"
#include "ui/clear_current.h"
#include "ui/look/icons.h"
#include "ui/look/styled_dialog.h"
#include "ui/look/styled_menu.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace vexlo {

void MainWindow::_build_tray()
{
    tray_normal_icon = make_icon();
    tray_flash_icon = make_icon(64, QColor("#F8FAFC"), QColor("#22C55E"));
    tray_icon = new QSystemTrayIcon(tray_normal_icon, this);
    tray_icon->setToolTip(QStringLiteral("Vexlo — история буфера обмена"));
    tray_menu = new StyledMenu(this);
    tray_menu->addAction(QStringLiteral("Открыть Vexlo"), this, &MainWindow::show_and_raise);
    tray_menu->addSeparator();
    tray_menu->addAction(QStringLiteral("Очистить текущий раздел"), this, &MainWindow::clear_current);
    tray_menu->addSeparator();
    tray_menu->addAction(QStringLiteral("Выйти"), this, &MainWindow::quit_app);
    tray_icon->setContextMenu(tray_menu);
    connect(tray_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            show_and_raise();
    });
    tray_icon->show();

    confirm_clear = [this](const QString& title, const QString& text) {
        return ask_styled_question(this, title, text, QStringLiteral("Удалить"));
    };
}

void MainWindow::flash_tray_copy()
{
    if (!tray_icon)
        return;
    tray_icon->setIcon(tray_flash_icon);
    _tray_flash_steps = 1;
    tray_flash_timer.start(); // a new flash restarts a running one
}

void MainWindow::_tray_flash_tick()
{
    if (--_tray_flash_steps > 0)
        return;
    tray_flash_timer.stop();
    if (tray_icon)
        tray_icon->setIcon(tray_normal_icon);
}

void MainWindow::clear_current()
{
    const ClearPlan plan = plan_clear_current(view_model, store);
    if (!plan.ask)
        return;
    if (!confirm_clear || !confirm_clear(QStringLiteral("Очистить историю"), clear_question(plan.label)))
        return;
    emit current_view_clear_confirmed(plan.kind, plan.text_server_ids);
    apply_clear_plan(plan, store);
    refresh();
}

} // namespace vexlo
