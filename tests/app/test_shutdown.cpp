// Closing hides the window; quitting writes pending history changes and the deferred settings save.

#include "controller/app_controller.h"
#include "controller/view_model.h"
#include "history/history_store.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace vexlo;

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void close_only_hides_the_window()
    {
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show_and_raise();
        QVERIFY(window.isVisible());
        QCOMPARE(window.size(), QSize(340, 650));
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.really_quit());
    }

    void quit_writes_a_change_made_50_ms_before()
    {
        test::TempDataHome home;
        {
            Settings settings;
            HistoryStore store;
            AppController controller(store, settings);
            MainWindow window(controller);
            store.items.append(make_clip_item(ClipKind::text, "copied just now", 100, QString(64, 'b')));
            store.save();
            settings.set_theme(Theme::light);
            controller.schedule_settings_save();
            QTest::qWait(50);
            window.quit_app();
            QVERIFY(window.really_quit());
            QVERIFY(!settings.save_pending());
            QVERIFY(!MainWindowProbe(window).tray_icon()->isVisible());
            QVERIFY(window.close()); // a close after quitting is accepted
        }
        HistoryStore reopened;
        QCOMPARE(reopened.items.size(), 1);
        QCOMPARE(reopened.items.first()->content, QStringLiteral("copied just now"));
        const QJsonObject saved = QJsonDocument::fromJson(test::read_file(settings_file())).object();
        QCOMPARE(saved.value("theme").toString(), QStringLiteral("light"));
    }
};

QTEST_MAIN(TestShutdown)
#include "test_shutdown.moc"
