#pragma once

#include "win_bytes.h"

#include <string>

namespace vexlo::win {

// The per-user autostart values under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
// A missing value or key reads as an error (ERROR_FILE_NOT_FOUND).
Result<std::wstring> read_run_value(const std::wstring& name);
// Writes the value as REG_SZ, creating the key when needed.
unsigned long write_run_value(const std::wstring& name, const std::wstring& data);
// Deletes the value; a missing value is not an error.
unsigned long delete_run_value(const std::wstring& name);

// Full path of the running executable.
std::wstring current_executable_path();

} // namespace vexlo::win
