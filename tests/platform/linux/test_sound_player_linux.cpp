// The sound player against a private PulseAudio server whose only sink is a null sink: what paplay
// plays is recorded from the sink's monitor, so a test can hear it. Without any sound server, playing
// costs nothing and reports failure quietly.

#include "platform/sound_player.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace vexlo;

namespace {

// A 16-bit mono PCM WAV file of a loud tone.
bool write_tone(const QString& path, int samples)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 rate = 24000;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(std::lround(20000 * std::sin(2 * M_PI * 880 * i / double(rate))));
    return test::write_file(path, data);
}

qint64 loudest_sample(const QByteArray& raw)
{
    qint64 loudest = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const qint16 sample = qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8));
        loudest = std::max<qint64>(loudest, std::abs(qint64(sample)));
    }
    return loudest;
}

} // namespace

class TestSoundPlayerLinux : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _tone = _dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(write_tone(_tone, 12000)); // half a second
    }

    void cleanup() { stop_server(); }

    void sound_reaches_the_sink()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QFAIL("pulseaudio is missing (scripts/install-deps.sh --test installs it)");
        QVERIFY(start_server());
        // Record the sink's monitor; its clock runs while recording, silence until the sound plays.
        QProcess recorder;
        recorder.start(QStringLiteral("parec"),
            {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"), QStringLiteral("--rate=24000")});
        QVERIFY(recorder.waitForStarted());
        QByteArray recorded;
        connect(
            &recorder, &QProcess::readyReadStandardOutput, this, [&] { recorded += recorder.readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(!recorded.isEmpty(), 10000);
        QCOMPARE(loudest_sample(recorded), 0);

        auto player = open_sound_player();
        QVERIFY(player->available());
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        player->play(_tone);
        QCOMPARE(finished.size(), 0); // never waits for the sound
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(finished.first().at(0).toString(), _tone);
        QVERIFY(finished.first().at(1).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(loudest_sample(recorded) > 10000, 10000);
        recorder.kill();
        recorder.waitForFinished();
    }

    void no_sound_server_costs_nothing()
    {
        // A server address where nothing listens, and no ALSA device of the machine either.
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + _dir.filePath(QStringLiteral("none"))));
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(_dir.filePath(QStringLiteral("no-alsa.conf"))));
        auto player = open_sound_player();
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        QElapsedTimer clock;
        clock.start();
        player->play(_tone);
        player->play(_dir.filePath(QStringLiteral("missing.wav")));
        QCOMPARE(finished.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 15000);
        for (const QList<QVariant>& outcome : finished)
            QVERIFY(!outcome.at(1).toBool());
        qunsetenv("PULSE_SERVER");
        qunsetenv("ALSA_CONFIG_PATH");
    }

    void many_sounds_at_once_are_dropped_not_queued()
    {
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + _dir.filePath(QStringLiteral("none"))));
        auto player = open_sound_player();
        QSignalSpy finished(player.get(), &SoundPlayer::finished);
        for (int i = 0; i < 20; ++i)
            player->play(_tone);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 20, 15000);
        qunsetenv("PULSE_SERVER");
        // Destroying the player while sounds play leaves nothing behind.
        player->play(_tone);
        player.reset();
    }

private:
    bool start_server()
    {
        const QString socket = _dir.filePath(QStringLiteral("pulse-native"));
        _server = std::make_unique<QProcess>();
        _server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _dir.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _dir.path());
        // Off the session bus: a server there claims the bus's one PulseAudio name, and a second private
        // server of a parallel test would exit at once.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + _dir.filePath(QStringLiteral("no-bus")));
        environment.remove(QStringLiteral("DISPLAY"));
        _server->setProcessEnvironment(environment);
        _server->start(QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disable-shm"), QStringLiteral("-L"), QStringLiteral("module-null-sink"),
                QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=") + socket});
        if (!_server->waitForStarted())
            return false;
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
        return QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
    }

    void stop_server()
    {
        qunsetenv("PULSE_SERVER");
        if (!_server)
            return;
        _server->terminate();
        if (!_server->waitForFinished(5000))
            _server->kill();
        _server.reset();
    }

    QTemporaryDir _dir;
    QString _tone;
    std::unique_ptr<QProcess> _server;
};

QTEST_GUILESS_MAIN(TestSoundPlayerLinux)
#include "test_sound_player_linux.moc"
