// Joins the Qt-free PlaySoundW playback to the program's sound player. The system reports no end of an
// asynchronous sound, so `finished` follows after the file's own duration; a newer sound cuts the previous
// one short, as PlaySoundW does.

#include "platform/sound_player.h"
#include "win_sound.h"

#include <QDir>
#include <QTimer>

namespace vexlo {
namespace {

class WinSoundPlayer : public SoundPlayer {
public:
    bool available() const override { return true; }

    void play(const QString& wav_path) override
    {
        const std::wstring path = QDir::toNativeSeparators(wav_path).toStdWString();
        const bool started = win::play_sound_file(path);
        const int duration = started ? int(win::wav_file_duration_ms(path).value_or(0)) : 0;
        QTimer::singleShot(duration, this, [this, wav_path, started] { emit finished(wav_path, started); });
    }
};

} // namespace

std::unique_ptr<SoundPlayer> open_sound_player()
{
    return std::make_unique<WinSoundPlayer>();
}

} // namespace vexlo
