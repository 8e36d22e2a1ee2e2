// The main window's clipboard wiring on a real X display: a foreign copy refreshes the view and flashes
// the tray icon once; a write through the controller's clipboard writer leaves the history alone.

#include "controller/app_controller.h"
#include "controller/clipboard_capture.h"
#include "foreign_clipboard.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

using namespace vexlo;

class TestMainWindowCapture : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _store = std::make_unique<HistoryStore>();
        _controller = std::make_unique<AppController>(*_store, *_settings);
        _window = std::make_unique<MainWindow>(*_controller);
        _foreign = std::make_unique<test::ForeignClipboard>();
    }

    void cleanup()
    {
        _foreign.reset();
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
        _window.reset();
        _controller.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void foreign_copy_refreshes_and_flashes()
    {
        QVERIFY(_controller->started());
        const int refreshes = _window->refresh_count();
        // Quit as soon as capture reports the entry: the window's own handler has run just before.
        QEventLoop loop;
        connect(&_controller->capture(), &ClipboardCapture::clip_captured, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        QVERIFY(_foreign->owner({QStringLiteral("text/plain=from another program")}));
        if (_store->items.isEmpty())
            loop.exec();
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->content, QStringLiteral("from another program"));
        QCOMPARE(_store->items.first()->source_device, _settings->device_name);
        QCOMPARE(_window->refresh_count(), refreshes + 1);
        QVERIFY(MainWindowProbe(*_window).tray_flash_timer().isActive());
    }

    void own_write_leaves_the_history_alone()
    {
        ClipboardWriter& writer = _controller->clipboard_writer();
        QVERIFY(writer.write_text(QStringLiteral("written by the program")));
        QTRY_VERIFY(!_controller->ignoring_clipboard());
        QVERIFY(writer.write_text(QStringLiteral("written again")));
        _controller->reset_clipboard_ignore();
        QVERIFY(!_controller->ignoring_clipboard());

        QVERIFY(_foreign->owner({QStringLiteral("text/plain=after")}));
        QTRY_COMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->content, QStringLiteral("after"));
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<AppController> _controller;
    std::unique_ptr<MainWindow> _window;
    std::unique_ptr<test::ForeignClipboard> _foreign;
};

QTEST_MAIN(TestMainWindowCapture)
#include "test_main_window_capture.moc"
