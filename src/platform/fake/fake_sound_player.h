#pragma once

#include "platform/sound_player.h"

#include <QStringList>
#include <QTimer>

namespace vexlo {

// Records the files it was asked to play; each "ends" on the next turn of the event loop.
class FakeSoundPlayer : public SoundPlayer {
public:
    bool is_available = true;
    QStringList played;

    bool available() const override { return is_available; }
    void play(const QString& wav_path) override
    {
        played.append(wav_path);
        QTimer::singleShot(0, this, [this, wav_path] { emit finished(wav_path, is_available); });
    }
};

} // namespace vexlo
