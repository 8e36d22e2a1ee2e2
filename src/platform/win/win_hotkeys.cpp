#include "win_hotkeys.h"

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

namespace vexlo::win {
namespace {

std::string trimmed_upper(std::string_view part)
{
    std::size_t begin = 0;
    std::size_t end = part.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(part[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(part[end - 1])))
        --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i)
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(part[i]))));
    return out;
}

std::vector<std::string> split_parts(std::string_view sequence)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = sequence.find('+', start);
        parts.push_back(trimmed_upper(sequence.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos)
            return parts;
        start = plus + 1;
    }
}

std::optional<unsigned> virtual_key_of(const std::string& key)
{
    if (key == "SPACE")
        return 0x20;
    if (key == "TAB")
        return 0x09;
    if (key == "ESC")
        return 0x1B;
    if (key == "RETURN" || key == "ENTER")
        return 0x0D;
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (std::size_t i = 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9')
                return std::nullopt;
            number = number * 10 + (key[i] - '0');
        }
        if (key[1] == '0' || number < 1 || number > 24)
            return std::nullopt;
        return 111u + unsigned(number);
    }
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
        return unsigned(static_cast<unsigned char>(key[0]));
    return std::nullopt;
}

} // namespace

std::optional<HotkeyParts> hotkey_parts(std::string_view sequence)
{
    const std::vector<std::string> parts = split_parts(sequence);
    const std::optional<unsigned> key = virtual_key_of(parts.back());
    if (!key)
        return std::nullopt;
    HotkeyParts out {MOD_NOREPEAT_FLAG, *key};
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& word = parts[i];
        if (word == "CTRL")
            out.modifiers |= MOD_CONTROL_FLAG;
        else if (word == "ALT")
            out.modifiers |= MOD_ALT_FLAG;
        else if (word == "SHIFT")
            out.modifiers |= MOD_SHIFT_FLAG;
        else if (word == "META" || word == "WIN")
            out.modifiers |= MOD_WIN_FLAG;
    }
    return out;
}

unsigned long register_hotkey(int id, const HotkeyParts& parts)
{
    UnregisterHotKey(nullptr, id);
    if (RegisterHotKey(nullptr, id, parts.modifiers | MOD_NOREPEAT_FLAG, parts.virtual_key))
        return 0;
    const DWORD error = GetLastError();
    return error != 0 ? error : HOTKEY_ALREADY_REGISTERED;
}

void unregister_hotkey(int id)
{
    UnregisterHotKey(nullptr, id);
}

std::optional<int> hotkey_id_of_message(const void* msg)
{
    const auto* record = static_cast<const MSG*>(msg);
    if (!record || record->message != WM_HOTKEY)
        return std::nullopt;
    return static_cast<int>(record->wParam);
}

} // namespace vexlo::win
