// Sounds on Linux through the sound server's own player: paplay (PulseAudio, PipeWire), else ALSA's
// aplay, each a short-lived process, so nothing waits for audio and a missing server costs one failed
// start of a small program.

#include "platform/sound_player.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(lc_sound, "vexlo.platform.sound", QtInfoMsg)

// More overlapping sounds than this are dropped: a burst of copies is not a concert.
constexpr int max_playing = 4;

class ProcessSoundPlayer : public SoundPlayer {
public:
    ProcessSoundPlayer()
    {
        for (const char* name : {"paplay", "aplay"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty())
                _players.append(path);
        }
    }

    ~ProcessSoundPlayer() override
    {
        // Sounds still playing end with the program; their processes are not waited for.
        for (QProcess* process : findChildren<QProcess*>()) {
            process->disconnect(this);
            process->kill();
            process->waitForFinished(100);
        }
    }

    bool available() const override { return !_players.isEmpty(); }

    void play(const QString& wav_path) override
    {
        if (_players.isEmpty() || !QFileInfo(wav_path).isFile() || _playing >= max_playing) {
            QMetaObject::invokeMethod(
                this, [this, wav_path] { emit finished(wav_path, false); }, Qt::QueuedConnection);
            return;
        }
        ++_playing;
        start(wav_path, 0);
    }

private:
    void start(const QString& wav_path, int player)
    {
        auto* process = new QProcess(this);
        // A player's complaints (no card, no server) are no news for the user.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments;
        if (QFileInfo(_players.at(player)).fileName() == QLatin1String("aplay")) // not "paplay"
            arguments << QStringLiteral("-q");
        arguments << wav_path;
        // Errors and exits both end here: try the next player, or give up quietly.
        connect(process, &QProcess::finished, this,
            [this, process, wav_path, player](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                done(wav_path, player, status == QProcess::NormalExit && code == 0);
            });
        connect(
            process, &QProcess::errorOccurred, this, [this, process, wav_path, player](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return; // a crash or a read error also ends in `finished`
                process->deleteLater();
                done(wav_path, player, false);
            });
        process->start(_players.at(player), arguments);
    }

    void done(const QString& wav_path, int player, bool played)
    {
        if (!played && player + 1 < _players.size()) {
            start(wav_path, player + 1);
            return;
        }
        --_playing;
        if (!played)
            qCDebug(lc_sound) << "sound not played";
        emit finished(wav_path, played);
    }

    QStringList _players;
    int _playing = 0;
};

} // namespace

std::unique_ptr<SoundPlayer> open_sound_player()
{
    return std::make_unique<ProcessSoundPlayer>();
}

} // namespace vexlo
