#include "win_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

namespace vexlo::win {

bool play_sound_file(const std::wstring& path)
{
    // Asynchronous playback opens the file later, so a missing file would still be reported as started.
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

std::optional<unsigned> wav_duration_ms(const Bytes& head)
{
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(head[at]) | std::uint32_t(head[at + 1]) << 8 | std::uint32_t(head[at + 2]) << 16
            | std::uint32_t(head[at + 3]) << 24;
    };
    const auto tag = [&](std::size_t at, const char* name) { return std::memcmp(head.data() + at, name, 4) == 0; };
    if (head.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE"))
        return std::nullopt;
    std::uint32_t byte_rate = 0;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        const std::uint32_t size = u32(at + 4);
        if (tag(at, "fmt ") && size >= 16 && at + 8 + 12 <= head.size())
            byte_rate = u32(at + 8 + 8);
        if (tag(at, "data")) {
            if (byte_rate == 0)
                return std::nullopt;
            return unsigned((std::uint64_t(size) * 1000 + byte_rate - 1) / byte_rate);
        }
        if (size > head.size())
            return std::nullopt;
        // Chunks are padded to an even size.
        at += 8 + std::size_t(size) + (size & 1);
    }
    return std::nullopt;
}

std::optional<unsigned> wav_file_duration_ms(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // The chunks before "data" are small; 64 KiB covers any ordinary header.
    Bytes head(65536);
    DWORD got = 0;
    const bool read = ReadFile(file, head.data(), DWORD(head.size()), &got, nullptr) != FALSE;
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    head.resize(got);
    return wav_duration_ms(head);
}

void stop_sound()
{
    PlaySoundW(nullptr, nullptr, 0);
}

} // namespace vexlo::win
