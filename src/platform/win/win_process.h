#pragma once

#include <string>
#include <vector>

namespace vexlo::win {

// One argument quoted so that CommandLineToArgvW (and the C runtime) read it back unchanged: left alone when
// it has no blank, tab or double quote, else in double quotes with the backslashes before a quote doubled.
std::wstring quote_argument(const std::wstring& argument);

// The command line of a program and its arguments: the program path, always quoted, then the arguments.
std::wstring command_line(const std::wstring& program, const std::vector<std::wstring>& arguments);

// The creation flags of a background start that belongs to no console and no process group of the caller:
// CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS (134218248).
inline constexpr unsigned long DETACHED_CREATION_FLAGS = 0x08000000 | 0x00000200 | 0x00000008;

// Starts the program in the background with DETACHED_CREATION_FLAGS, inheriting no handles, in the given
// folder (the program's own folder when empty), and does not wait for it. Returns 0 or the system error.
unsigned long start_detached(const std::wstring& program, const std::vector<std::wstring>& arguments,
    const std::wstring& working_directory = {});

// The Explorer command line that opens the folder of `path` with that file selected:
// "<Windows folder>\explorer.exe" /select,"<path>".
std::wstring explorer_select_command_line(const std::wstring& path);

// Starts Explorer with that command line. Returns 0 or the system error.
unsigned long reveal_in_explorer(const std::wstring& path);

} // namespace vexlo::win
