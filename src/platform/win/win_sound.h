#pragma once

#include <string>

namespace vexlo::win {

// Starts playing a WAV file and returns at once (PlaySoundW with SND_FILENAME | SND_ASYNC | SND_NODEFAULT:
// no system default sound replaces a file that cannot be played). False when playback could not start,
// for example without an audio device.
bool play_sound_file(const std::wstring& path);

// Stops a sound started by play_sound_file.
void stop_sound();

} // namespace vexlo::win
