// Sound playback starts asynchronously and never falls back to a system sound.

#include "win_check.h"
#include "win_sound.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Half a second of silence at 24000 samples per second, 16-bit mono.
std::wstring write_wav()
{
    const std::uint32_t samples = 12000;
    std::vector<std::uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    put_u32(file, 36 + samples * 2);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(file, 16);
    put_u16(file, 1);
    put_u16(file, 1);
    put_u32(file, 24000);
    put_u32(file, 48000);
    put_u16(file, 2);
    put_u16(file, 16);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put_u32(file, samples * 2);
    file.resize(file.size() + samples * 2, 0);

    wchar_t folder[MAX_PATH];
    WIN_CHECK(GetTempPathW(MAX_PATH, folder) != 0);
    const std::wstring path = std::wstring(folder) + L"vexlo-sound-test.wav";
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WIN_CHECK(handle != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WIN_CHECK(WriteFile(handle, file.data(), DWORD(file.size()), &written, nullptr) && written == file.size());
    CloseHandle(handle);
    return path;
}

} // namespace

int main()
{
    WIN_CHECK(!vexlo::win::play_sound_file(L""));
    // A missing file plays nothing, not even the system's default sound.
    WIN_CHECK(!vexlo::win::play_sound_file(L"C:\\does-not-exist\\none.wav"));

    const std::wstring path = write_wav();
    WIN_CHECK(vexlo::win::wav_file_duration_ms(path) == 500u);
    WIN_CHECK(!vexlo::win::wav_file_duration_ms(L"C:\\does-not-exist\\none.wav"));
    // A chunk before "data" is skipped; a file without "fmt " or "data", or not RIFF WAVE, has no duration.
    std::vector<std::uint8_t> head = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put_u32(head, 16);
    put_u16(head, 1);
    put_u16(head, 1);
    put_u32(head, 24000);
    put_u32(head, 48000);
    put_u16(head, 2);
    put_u16(head, 16);
    std::vector<std::uint8_t> with_list = head;
    with_list.insert(with_list.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    with_list.insert(with_list.end(), {'d', 'a', 't', 'a'});
    put_u32(with_list, 2880);
    WIN_CHECK(vexlo::win::wav_duration_ms(with_list) == 60u);
    WIN_CHECK(!vexlo::win::wav_duration_ms(head));
    std::vector<std::uint8_t> no_format = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'};
    put_u32(no_format, 100);
    WIN_CHECK(!vexlo::win::wav_duration_ms(no_format));
    WIN_CHECK(!vexlo::win::wav_duration_ms({'R', 'I', 'F', 'F'}));
    std::vector<std::uint8_t> huge = head;
    huge.insert(huge.end(), {'J', 'U', 'N', 'K', 0xff, 0xff, 0xff, 0xff});
    WIN_CHECK(!vexlo::win::wav_duration_ms(huge));
    // Without an audio device this fails; with one it starts and returns at once. Either way it comes back.
    const bool started = vexlo::win::play_sound_file(path);
    std::printf("sound: playback %s\n", started ? "started" : "refused (no audio device)");
    vexlo::win::stop_sound();
    DeleteFileW(path.c_str());
    std::puts("sound: all checks passed");
    return 0;
}
