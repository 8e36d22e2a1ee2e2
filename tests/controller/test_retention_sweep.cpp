// The controller's retention sweep: once when the controller starts (the main window starts it while it is
// built), then every minute; nothing expires while retention is off.

#include "controller/app_controller.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QTest>

using namespace vexlo;

class TestRetentionSweep : public QObject {
    Q_OBJECT

    double _now = 1'700'000'000;

    std::unique_ptr<HistoryStore> open_store()
    {
        HistoryStore::Options options;
        options.now = [this] { return _now; };
        auto store = std::make_unique<HistoryStore>(QStringLiteral("local"), options);
        store->add_text(QStringLiteral("two days old"), {.created = _now - 48 * 3600.0});
        store->add_text(QStringLiteral("old favourite"), {.is_favorite = true, .created = _now - 480 * 3600.0});
        store->add_text(QStringLiteral("fresh"));
        return store;
    }

private slots:
    void sweep_runs_at_start_when_enabled()
    {
        test::TempDataHome home;
        auto store = open_store();
        Settings settings;
        settings.retention_enabled = true;
        settings.retention_hours = 24;
        AppController controller(*store, settings, PlatformParts {});
        QCOMPARE(store->items.size(), 3);
        QVERIFY(!controller.cleanup_timer().isActive());
        controller.start();
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(store->items.last()->content, QStringLiteral("old favourite"));
        QVERIFY(controller.cleanup_timer().isActive());
        QCOMPARE(controller.cleanup_timer().interval(), 60000);
        QVERIFY(!controller.cleanup_timer().isSingleShot());
    }

    void switching_retention_on_takes_effect_at_the_next_sweep()
    {
        test::TempDataHome home;
        auto store = open_store();
        Settings settings;
        settings.retention_enabled = false;
        AppController controller(*store, settings, PlatformParts {});
        controller.start();
        QCOMPARE(store->items.size(), 3); // off: nothing expires however old
        _now += 1000 * 3600.0;
        controller.cleanup_expired();
        QCOMPARE(store->items.size(), 3);

        settings.retention_enabled = true;
        settings.retention_hours = 72;
        controller.cleanup_timer().setInterval(10); // the timer itself, driven by the event loop
        QTRY_COMPARE(store->items.size(), 1);
        QCOMPARE(store->items.first()->content, QStringLiteral("old favourite"));
    }
};

QTEST_MAIN(TestRetentionSweep)
#include "test_retention_sweep.moc"
