// Plays through the desktop's sound server with its own command-line player: paplay (PulseAudio and
// PipeWire), else aplay (ALSA). A small child process per sound keeps the window free; Qt Multimedia
// would bring a whole media framework for three clicks.

#include "platform/sound_player.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lc_sound_player, "vexlo.platform.sound")

namespace vexlo {
namespace {

class CommandSoundPlayer : public SoundPlayer {
public:
    CommandSoundPlayer()
    {
        for (const char* name : {"paplay", "aplay"}) {
            _program = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!_program.isEmpty()) {
                _quiet = QString::fromLatin1(name) == QLatin1String("aplay");
                break;
            }
        }
    }

    ~CommandSoundPlayer() override
    {
        // A sound still playing at exit is cut short rather than waited for.
        for (const QPointer<QProcess>& process : std::as_const(_running))
            if (process) {
                process->disconnect(this);
                process->kill();
                process->waitForFinished(200);
            }
    }

    bool available() const override { return !_program.isEmpty(); }

    void play(const QString& wav_path) override
    {
        if (_program.isEmpty()) {
            QTimer::singleShot(0, this, [this, wav_path] { emit finished(wav_path, false); });
            return;
        }
        // Feedback sounds are a fraction of a second: more than a few at once are only noise.
        if (_running.size() >= 4) {
            QTimer::singleShot(0, this, [this, wav_path] { emit finished(wav_path, false); });
            return;
        }
        auto* process = new QProcess(this);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        _running.append(process);
        connect(process, &QProcess::finished, this, [this, process, wav_path](int code, QProcess::ExitStatus status) {
            _running.removeAll(process);
            process->deleteLater();
            emit finished(wav_path, status == QProcess::NormalExit && code == 0);
        });
        connect(process, &QProcess::errorOccurred, this, [this, process, wav_path](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return; // a crash or a kill also ends in finished()
            qCInfo(lc_sound_player) << "sound player did not start";
            _running.removeAll(process);
            process->deleteLater();
            emit finished(wav_path, false);
        });
        QStringList arguments;
        if (_quiet)
            arguments << QStringLiteral("-q");
        arguments << wav_path;
        process->start(_program, arguments);
    }

private:
    QString _program;
    bool _quiet = false;
    QList<QPointer<QProcess>> _running;
};

} // namespace

std::unique_ptr<SoundPlayer> open_sound_player()
{
    return std::make_unique<CommandSoundPlayer>();
}

} // namespace vexlo
