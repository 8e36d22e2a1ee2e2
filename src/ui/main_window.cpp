#include "ui/main_window.h"

#include "app/constants.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/clipboard_capture.h"
#include "ui/look/app_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace vexlo {

MainWindow::MainWindow(QApplication* application, HistoryStore& history, Settings& preferences)
    : app(application)
    , store(history)
    , settings(preferences)
    , expanded_layout(preferences.expanded_layout)
    , view_mode(preferences.view_mode)
{
    setWindowTitle(APP_NAME);
    setWindowIcon(make_app_icon());
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);

    settings_save_timer.setSingleShot(true);
    settings_save_timer.setInterval(180);
    connect(&settings_save_timer, &QTimer::timeout, this, [this] { settings.save(); });

    build_widgets();
    build_tray();
    _setup_printscreen_tracking();
    _connect_clipboard();

    cleanup_timer.setInterval(60000);
    connect(&cleanup_timer, &QTimer::timeout, this, &MainWindow::cleanup_expired);
    cleanup_timer.start();
    cleanup_expired();
}

MainWindow::~MainWindow() = default;

void MainWindow::_setup_printscreen_tracking()
{
    clipboard_capture = new ClipboardCapture(store, settings, _ignore_clipboard, this);
    clipboard_capture->_setup_printscreen_tracking();
}

void MainWindow::_connect_clipboard() { clipboard_capture->_connect_clipboard(QGuiApplication::clipboard()); }

void MainWindow::reset_clipboard_ignore() { clipboard_capture->reset_clipboard_ignore(); }

QSize MainWindow::layout_size() const { return expanded_layout ? QSize(620, 740) : QSize(340, 650); }

void MainWindow::build_widgets()
{
    auto* outer = new QWidget(this);
    outer->setObjectName(QStringLiteral("outer"));
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(10, 10, 10, 10);
    outer_layout->setSpacing(0);
    auto* shell = new QWidget(outer);
    shell->setObjectName(QStringLiteral("shell"));
    shell->setAttribute(Qt::WA_StyledBackground);
    auto* shell_layout = new QVBoxLayout(shell);
    shell_layout->setContentsMargins(16, 16, 16, 16);
    auto* placeholder = new QLabel(QStringLiteral("История буфера обмена"), shell);
    placeholder->setObjectName(QStringLiteral("muted"));
    placeholder->setAlignment(Qt::AlignCenter);
    shell_layout->addWidget(placeholder);
    outer_layout->addWidget(shell);
    setCentralWidget(outer);
    setFixedSize(layout_size());
}

void MainWindow::build_tray()
{
    tray_icon = new QSystemTrayIcon(make_app_icon(), this);
    tray_icon->setToolTip(APP_NAME);
    tray_menu = new QMenu(this);
    tray_menu->setObjectName(QStringLiteral("styledPopupMenu"));
    tray_menu->setWindowFlags(tray_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    tray_menu->setAttribute(Qt::WA_TranslucentBackground);
    tray_menu->addAction(QStringLiteral("Открыть Vexlo"), this, &MainWindow::show_and_raise);
    tray_menu->addSeparator();
    tray_menu->addAction(QStringLiteral("Выйти"), this, &MainWindow::quit_app);
    tray_icon->setContextMenu(tray_menu);
    connect(tray_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            show_and_raise();
    });
    tray_icon->show();
}

void MainWindow::snap_to_corner()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = layout_size();
    move(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
}

void MainWindow::show_and_raise()
{
    snap_to_corner();
    showNormal();
    activateWindow();
    raise();
}

void MainWindow::cleanup_expired()
{
    if (!settings.retention_enabled)
        return;
    if (store.remove_expired(settings.retention_hours) > 0) {
        // The shortened history is shown by refreshing the current view here.
    }
}

void MainWindow::schedule_settings_save() { settings_save_timer.start(); }

void MainWindow::quit_app()
{
    _really_quit = true;
    store.close();
    if (settings_save_timer.isActive()) {
        settings_save_timer.stop();
        settings.save();
    }
    if (tray_icon)
        tray_icon->hide();
    QCoreApplication::quit();
}

QJsonObject MainWindow::import_browser_pdf(const QJsonObject& request)
{
    Q_UNUSED(request);
    return QJsonObject {{QStringLiteral("ok"), false},
                        {QStringLiteral("error"), QStringLiteral("Импорт PDF из браузера пока недоступен")}};
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_really_quit) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
    if (tray_icon)
        tray_icon->showMessage(APP_NAME, QStringLiteral("Приложение продолжает сохранять историю в трее."),
                               QSystemTrayIcon::Information, 1800);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace vexlo
