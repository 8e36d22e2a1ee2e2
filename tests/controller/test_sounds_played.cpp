// The feedback sounds through the desktop's real player: a played sound reaches the test session's
// private sound server (its null sink's monitor records something other than silence), and without a
// sound server playing costs nothing and reports that nothing was played.

#include "controller/interface_sounds.h"
#include "platform/sound_player.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QElapsedTimer>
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

private slots:
    void a_played_sound_reaches_the_sound_server()
    {
        const QString sink = qEnvironmentVariable("VEXLO_TEST_SOUND_SINK");
        if (sink.isEmpty())
            QSKIP("no private sound server in this session");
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
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArray("unix:/nonexistent/vexlo-test-socket"));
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
        if (saved.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
    }
};

QTEST_GUILESS_MAIN(TestSoundsPlayed)
#include "test_sounds_played.moc"
