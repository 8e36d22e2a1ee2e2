// The feedback sounds through the desktop's real player: a played sound reaches a private PulseAudio
// server of this test (its null sink's monitor records something other than silence), and without a
// sound server playing costs nothing and reports that nothing was played.

#include "controller/interface_sounds.h"
#include "platform/sound_player.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

bool has_sound(const QByteArray& raw)
{
    for (const char byte : raw)
        if (byte != 0)
            return true;
    return false;
}

} // namespace

class TestSoundsPlayed : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _server;

    // A sound server whose only output is a null sink, on a socket of its own; ready once the socket takes
    // a connection (the file appears a moment before the server listens on it).
    bool start_server()
    {
        const QString socket = _dir.filePath(QStringLiteral("pulse-native"));
        _server = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _dir.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _dir.filePath(QStringLiteral("config")));
        // Off the session bus: a server there claims the bus's one PulseAudio name, and a second private
        // server of a parallel test would exit at once.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + _dir.filePath(QStringLiteral("no-bus")));
        environment.remove(QStringLiteral("DISPLAY"));
        _server->setProcessEnvironment(environment);
        _server->setStandardOutputFile(QProcess::nullDevice());
        _server->setStandardErrorFile(QProcess::nullDevice());
        _server->start(QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disable-shm"), QStringLiteral("-L"), QStringLiteral("module-null-sink"),
                QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=") + socket});
        if (!_server->waitForStarted())
            return false;
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
        return QTest::qWaitFor(
                   [&] {
                       if (_server->state() != QProcess::Running)
                           return true; // it died: reported below
                       QLocalSocket probe;
                       probe.connectToServer(socket);
                       return probe.waitForConnected(1000);
                   },
                   20000)
            && _server->state() == QProcess::Running;
    }

private slots:
    void cleanup()
    {
        qunsetenv("PULSE_SERVER");
        if (!_server)
            return;
        _server->terminate();
        if (!_server->waitForFinished(5000))
            _server->kill();
        _server.reset();
    }

    void a_played_sound_reaches_the_sound_server()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QFAIL("pulseaudio is missing (scripts/install-deps.sh --test installs it)");
        QVERIFY(start_server());
        const QString sink = QStringLiteral("null");
        test::TempDataHome home;
        Settings settings;
        settings.sounds_enabled = true;
        std::unique_ptr<SoundPlayer> player = open_sound_player();
        QVERIFY(player->available());
        UiSounds sounds(settings, *player);

        // The monitor's clock runs while it is recorded: silence first, which shows that the recorder is
        // connected, so the sound played after it cannot be missed.
        QProcess recorder;
        QByteArray recorded;
        connect(
            &recorder, &QProcess::readyReadStandardOutput, this, [&] { recorded += recorder.readAllStandardOutput(); });
        recorder.start(QStringLiteral("parec"),
            {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                // Small fragments: with the default ones a short sound may sit in the recorder's buffer.
                QStringLiteral("--latency-msec=20")});
        QVERIFY(recorder.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!recorded.isEmpty(), 20000);
        QVERIFY(!has_sound(recorded));

        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        sounds.play_ui_sound(UiSound::success);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QVERIFY2(finished.last().at(1).toBool(), "the player reported a failure");
        QTRY_VERIFY_WITH_TIMEOUT(has_sound(recorded), 20000);
        recorder.kill();
        recorder.waitForFinished(5000);
    }

    void a_missing_sound_server_costs_nothing()
    {
        test::TempDataHome home;
        Settings settings;
        settings.sounds_enabled = true;
        // A server address where nothing listens, and no ALSA device of the machine for the fallback.
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + _dir.filePath(QStringLiteral("none"))));
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(_dir.filePath(QStringLiteral("no-alsa.conf"))));
        std::unique_ptr<SoundPlayer> player = open_sound_player();
        UiSounds sounds(settings, *player);
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        sounds.play_ui_sound(UiSound::copy);
        QCOMPARE(finished.size(), 0); // play returns at once; the outcome comes later
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.last().at(1).toBool(), false);
        qunsetenv("ALSA_CONFIG_PATH");
    }
};

QTEST_GUILESS_MAIN(TestSoundsPlayed)
#include "test_sounds_played.moc"
