#pragma once

#include "win_bytes.h"

#include <optional>
#include <string>

namespace vexlo::win {

// Starts playing a WAV file and returns at once (PlaySoundW with SND_FILENAME | SND_ASYNC | SND_NODEFAULT:
// no system default sound replaces a file that cannot be played). False when playback could not start,
// for example without an audio device.
bool play_sound_file(const std::wstring& path);

// How long a PCM WAV file plays, from its "fmt " byte rate and "data" size; nullopt when the file cannot be
// read or is not a RIFF WAVE file. The system reports no end of an asynchronous sound, so this tells when
// it is over.
std::optional<unsigned> wav_file_duration_ms(const std::wstring& path);
std::optional<unsigned> wav_duration_ms(const Bytes& head);

// Stops a sound started by play_sound_file.
void stop_sound();

} // namespace vexlo::win
