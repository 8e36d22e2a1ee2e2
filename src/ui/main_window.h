#pragma once

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QApplication;
class QMenu;
class QSystemTrayIcon;

namespace vexlo {

class ClipboardCapture;
class HistoryStore;
class Settings;

// The program's one main window and the hub of its run-time state: it owns the tray icon and the
// timers, holds the history store and the settings record, and wires the parts together. Closing it
// only hides it; the program ends through `quit_app` alone.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(QApplication* app, HistoryStore& store, Settings& settings);
    ~MainWindow() override;

    QApplication* app;
    HistoryStore& store;
    Settings& settings;

    bool expanded_layout = false;
    QString view_mode;
    QSystemTrayIcon* tray_icon = nullptr;
    QMenu* tray_menu = nullptr;
    QTimer settings_save_timer;
    QTimer cleanup_timer;  // the retention sweep, every minute

    // Set by every writer of the clipboard immediately before it writes: the change notification of that
    // write is then swallowed by the capture, which clears the flag.
    bool _ignore_clipboard = false;
    // Turns foreign clipboard changes into history entries (files, images, texts).
    ClipboardCapture* clipboard_capture = nullptr;
    void reset_clipboard_ignore();

    // Opens the window docked at the lower right of the screen under the pointer, and activates it.
    void show_and_raise();
    // The only way to end the application (tray menu "Выйти").
    void quit_app();
    // Saves the settings 180 ms after the last of a burst of view changes.
    void schedule_settings_save();
    // Removes entries older than the retention period when retention is switched on.
    void cleanup_expired();
    // The browser extension's PDF import; answers with the import's result object.
    QJsonObject import_browser_pdf(const QJsonObject& request);

    bool really_quit() const { return _really_quit; }
    QSize layout_size() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_widgets();
    void build_tray();
    void snap_to_corner();
    void _setup_printscreen_tracking();
    void _connect_clipboard();

    bool _really_quit = false;
};

}  // namespace vexlo
