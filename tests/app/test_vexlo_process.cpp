// The real executable started as separate processes: the first one keeps running, a second launch hands
// over to it and exits.

#include "app/single_instance.h"
#include "foreign_clipboard.h"
#include "full_disk.h"
#include "history/sqlite.h"
#include "platform/local_peer.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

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

// How many entries of the history file hold `text` (0 while the file cannot be read).
int rows_with_text(const QString& text)
{
    sql::Database db;
    if (db.open(history_db_file(), SQLITE_OPEN_READONLY) != SQLITE_OK)
        return 0;
    sql::Statement count(db.handle(), "SELECT count(*) FROM clips WHERE content = ?");
    count.bind(1, text);
    return count.step() == SQLITE_ROW ? int(count.integer(0)) : 0;
}

// Clients of the channel that connect and never send anything; whichever the server ends is replaced
// at once, so that many stay idle all the time.
class IdleClients : public QObject {
public:
    IdleClients(const QString& path, int count)
        : _path(path)
    {
        for (int i = 0; i < count; ++i)
            _sockets.push_back(connected());
        connect(&_refill, &QTimer::timeout, this, [this] {
            for (auto& socket : _sockets) {
                if (socket->state() == QLocalSocket::UnconnectedState) {
                    socket = connected();
                    ++_replaced;
                }
            }
        });
        _refill.start(20);
    }
    int replaced() const { return _replaced; }

private:
    std::unique_ptr<QLocalSocket> connected()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(_path);
        return socket;
    }

    QString _path;
    std::vector<std::unique_ptr<QLocalSocket>> _sockets;
    QTimer _refill;
    int _replaced = 0;
};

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

    void idle_connections_hold_up_neither_copies_nor_a_second_start()
    {
        start_first();
        IdleClients idle(local_server_path(SINGLE_INSTANCE_NAME), 30);
        test::ForeignClipboard clipboard;
        for (int i = 0; i < 5; ++i) {
            const QString text = QStringLiteral("burst copy %1 of pid %2").arg(i).arg(::getpid());
            QVERIFY(clipboard.xclip(QStringLiteral("UTF8_STRING"), text.toUtf8()));
            QTRY_COMPARE_WITH_TIMEOUT(rows_with_text(text), 1, 10000);
        }
        QProcess second;
        second.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(second.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(main_window_visible(), 10000);
        QCOMPARE(_first->state(), QProcess::Running);
        // The idle clients were there all along: the server ended theirs at its request limit.
        QVERIFY(idle.replaced() > 0);
    }

    void full_disk_at_start_keeps_the_settings_and_runs()
    {
        QVERIFY(test::write_file(settings_file(), R"({"theme": "light", "device_name": "Ноутбук"})"));
        _first->start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(_first->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_home->root() + "/config/autostart/vexlo.desktop"), 15000);
        _first->kill();
        _first->waitForFinished(5000);
        const QByteArray settings = test::read_file(settings_file());
        QVERIFY(settings.contains("\"light\""));

        // The whole data folder on the full disk, with the files of the first run in it.
        const QString saved = _home->root() + "/saved";
        QVERIFY(QDir().rename(_home->data_dir(), saved));
        test::FullDisk disk(_home->data_dir());
        for (const QString& name : QDir(saved).entryList(QDir::Files))
            QVERIFY(QFile::copy(saved + "/" + name, _home->data_dir() + "/" + name));
        disk.fill();
        if (const auto setup = disk.child_setup())
            _first->setChildProcessModifier(setup);
        _first->start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(_first->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(probe_running_instance(APP_VERSION).running, 15000);
        QCOMPARE(_first->state(), QProcess::Running);
        QCOMPARE(test::read_file(settings_file()), settings);
        // A second launch rewrites the settings too, and fails the same way.
        QProcess second;
        if (const auto setup = disk.child_setup())
            second.setChildProcessModifier(setup);
        second.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(test::read_file(settings_file()), settings);
        QCOMPARE(_first->state(), QProcess::Running);
        _first->kill();
        _first->waitForFinished(5000);
    }

    void socket_folder_in_the_way_is_named_data()
    {
        QTest::addColumn<QString>("in_the_way");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("plain file") << "file" << QByteArray("is not a folder");
        QTest::newRow("folder open to others") << "open folder" << QByteArray("is open to other users (mode 0777)");
    }

    void socket_folder_in_the_way_is_named()
    {
        QFETCH(QString, in_the_way);
        QFETCH(QByteArray, reason);
        QTemporaryDir shared;
        const QString folder = shared.path() + QStringLiteral("/Vexlo-single-instance-%1").arg(::getuid());
        if (in_the_way == "file") {
            QVERIFY(test::write_file(folder, ""));
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("TMPDIR", shared.path());
        QProcess launch;
        launch.setProcessEnvironment(environment);
        launch.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(launch.waitForFinished(15000));
        QCOMPARE(launch.exitCode(), 1);
        const QByteArray said = launch.readAllStandardError();
        QVERIFY2(said.contains(QFile::encodeName(folder) + " " + reason), said.constData());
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
