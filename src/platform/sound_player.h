#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vexlo {

// Plays short WAV files without ever blocking or failing loudly.
class SoundPlayer : public QObject {
    Q_OBJECT

public:
    ~SoundPlayer() override = default;
    // False when this system has no way to play sounds (no player program); playing then does nothing.
    virtual bool available() const = 0;
    // Starts playing the file and returns at once. A missing file, a missing sound server or a busy
    // player cost nothing and show nothing; `finished` reports the outcome.
    virtual void play(const QString& wav_path) = 0;

signals:
    // The sound ended: `played` is false when it could not be played at all.
    void finished(const QString& wav_path, bool played);

protected:
    explicit SoundPlayer(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

// The player of this platform; never null.
std::unique_ptr<SoundPlayer> open_sound_player();

} // namespace vexlo
