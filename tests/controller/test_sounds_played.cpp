// The feedback sounds through the desktop's real player: a played sound reaches a private PulseAudio
// server of this test (its null sink's monitor records something other than silence), and without a
// sound server playing costs nothing and reports that nothing was played.

#include "controller/interface_sounds.h"
#include "platform/sound_player.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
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

    // A sound server whose only output is a null sink, on a socket of its own.
    bool start_server()
    {
        const QString socket = _dir.filePath(QStringLiteral("pulse-native"));
        _server = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _dir.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _dir.path());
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
        return QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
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

        QProcess recorder;
        recorder.start(QStringLiteral("parec"),
            {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                // Small fragments: with the default ones a short sound may sit in the recorder's buffer.
                QStringLiteral("--latency-msec=20")});
        QVERIFY(recorder.waitForStarted(5000));
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        QByteArray recorded;
        // The recorder joins the server at its own pace: play until the monitor has heard a sound.
        for (int attempt = 0; attempt < 10 && !has_sound(recorded); ++attempt) {
            sounds.play_ui_sound(UiSound::success);
            QVERIFY(finished.wait(10000));
            QVERIFY2(finished.last().at(1).toBool(), "the player reported a failure");
            QTest::qWait(100);
            recorded += recorder.readAllStandardOutput();
        }
        recorder.kill();
        recorder.waitForFinished(2000);
        QVERIFY(has_sound(recorded));
    }

    void a_missing_sound_server_costs_nothing()
    {
        test::TempDataHome home;
        Settings settings;
        settings.sounds_enabled = true;
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + _dir.filePath(QStringLiteral("none"))));
        std::unique_ptr<SoundPlayer> player = open_sound_player();
        UiSounds sounds(settings, *player);
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        QElapsedTimer clock;
        clock.start();
        sounds.play_ui_sound(UiSound::copy);
        const qint64 call_ms = clock.elapsed();
        QVERIFY2(call_ms < 1000, qPrintable(QString::number(call_ms))); // play returns at once
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestSoundsPlayed)
#include "test_sounds_played.moc"
