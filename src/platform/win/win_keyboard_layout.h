#pragma once

#include <cstdint>
#include <string>

namespace vexlo::win {

inline constexpr std::uint16_t LANGUAGE_RUSSIAN = 0x0419;
inline constexpr std::uint16_t LANGUAGE_ENGLISH_US = 0x0409;

// The language of the calling thread's keyboard layout (low 16 bits of GetKeyboardLayout(0)); 0 on failure.
std::uint16_t keyboard_language();

// "RU" for Russian, "EN" for English (United States), "ЯЗ" for anything else or a failure.
std::wstring keyboard_language_label(std::uint16_t language);

// Russian switches to English (United States), anything else to Russian: LoadKeyboardLayoutW with
// KLF_ACTIVATE, then ActivateKeyboardLayout for the calling thread. False when either call failed.
bool toggle_keyboard_language();

} // namespace vexlo::win
