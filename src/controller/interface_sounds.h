#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

namespace vexlo {

class Settings;
class SoundPlayer;

// The three short feedback sounds. The program ships no audio: each is synthesised once into a small WAV
// file of the data directory.
enum class UiSound { copy, remove, success };

// "copy", "remove", "success"; any other name is the copy sound.
UiSound ui_sound_from_name(const QString& name);
QString ui_sound_name(UiSound kind);

constexpr int ui_sound_sample_rate = 24000;

// The kind's 16-bit mono samples at 24000 per second.
QVector<qint16> ui_sound_samples(UiSound kind);
// A RIFF WAVE file (PCM, 1 channel, 16 bit, 24000 Hz): the 44-byte header and the samples.
QByteArray ui_sound_wav(UiSound kind);

// Creates sounds/{kind}.wav in the data directory when it is missing or 64 bytes or shorter, and returns
// its path; an empty path when it cannot be written.
QString write_ui_sound_file(UiSound kind);

// Plays the feedback sounds through the platform's player when the user switched them on. The path of
// each kind is made once per run and then remembered, so a sounds folder deleted meanwhile only costs
// that sound until the next start.
class UiSounds {
public:
    UiSounds(Settings& settings, SoundPlayer& player);

    // The kind's WAV file, created when needed (remembered for the rest of the run once made).
    QString ensure_ui_sound(UiSound kind);
    // Plays the kind whatever the setting says (the settings dialog's preview); failures are silent.
    void play_ui_notification(UiSound kind);
    // Plays the kind only while `sounds_enabled` is on.
    void play_ui_sound(UiSound kind);
    void play_ui_sound(const QString& kind) { play_ui_sound(ui_sound_from_name(kind)); }

private:
    Settings& _settings;
    SoundPlayer& _player;
    QHash<int, QString> _paths;
};

} // namespace vexlo
