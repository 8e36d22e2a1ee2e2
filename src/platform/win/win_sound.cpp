#include "win_sound.h"

#include <windows.h>
#include <mmsystem.h>

namespace vexlo::win {

bool play_sound_file(const std::wstring& path)
{
    // Asynchronous playback opens the file later, so a missing file would still be reported as started.
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

void stop_sound()
{
    PlaySoundW(nullptr, nullptr, 0);
}

} // namespace vexlo::win
