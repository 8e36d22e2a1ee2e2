// The real executable started as separate processes: the first one keeps running, a second launch hands
// over to it and exits.

#include "app/single_instance.h"
#include "platform/local_peer.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace vexlo;

namespace {

// True while a mapped top-level window titled "Vexlo" exists on the test display.
bool main_window_visible()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Vexlo$"});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class TestVexloProcess : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _first = std::make_unique<QProcess>();
        _first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void cleanup()
    {
        if (_first->state() != QProcess::NotRunning) {
            _first->kill();
            _first->waitForFinished(5000);
        }
        _first.reset();
        _home.reset();
    }

    void second_launch_shows_the_first_and_exits_0()
    {
        start_first();
        QVERIFY(!main_window_visible());

        // The second launch rewrites the settings before it finds the running instance.
        QVERIFY(test::write_file(settings_file(), R"({"retention_hours": 0, "bogus": 1})"));
        QProcess second;
        second.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(main_window_visible(), 10000);
        const QJsonObject rewritten = QJsonDocument::fromJson(test::read_file(settings_file())).object();
        QCOMPARE(rewritten.value("retention_hours").toInt(), 1);
        QVERIFY(!rewritten.contains("bogus"));
        QCOMPARE(_first->state(), QProcess::Running);
    }

    void channel_answers_with_the_version_after_a_stale_entry()
    {
        // A crashed instance leaves its socket entry behind; the next start takes the name over.
        QVERIFY(test::write_file(local_server_path(SINGLE_INSTANCE_NAME), "stale"));
        start_first();
        const ProbeResult probe = probe_running_instance(QStringLiteral("0.0.1"));
        QVERIFY(probe.running);
        QCOMPARE(probe.reply, APP_VERSION);
    }

    void every_start_recreates_a_missing_autostart_entry()
    {
        const QString entry = _home->root() + "/config/autostart/vexlo.desktop";
        start_first();
        QVERIFY(QFile::exists(entry));
        QVERIFY(test::read_file(entry).contains("--background"));
        _first->kill();
        _first->waitForFinished(5000);

        QFile::remove(entry);
        QVERIFY(!QFile::exists(entry));
        start_first();
        QVERIFY(QFile::exists(entry));
    }

    void unreachable_server_name_exits_with_1()
    {
        // Something that is neither a server nor removable holds the name.
        const QString path = local_server_path(SINGLE_INSTANCE_NAME);
        QVERIFY(QDir().mkpath(path + "/blocker"));
        QProcess launch;
        launch.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(launch.waitForFinished(15000));
        QCOMPARE(launch.exitCode(), 1);
        QVERIFY(!main_window_visible());
    }

private:
    void start_first()
    {
        _first->start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(_first->waitForStarted(5000));
        // The autostart entry is written right after the window and its tray icon are built, just before the
        // event loop starts; any probe of the channel would already show the window.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_home->root() + "/config/autostart/vexlo.desktop"), 15000);
    }

    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<QProcess> _first;
};

QTEST_GUILESS_MAIN(TestVexloProcess)
#include "test_vexlo_process.moc"
