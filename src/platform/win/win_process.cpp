#include "win_process.h"

#include <windows.h>

namespace vexlo::win {
namespace {

std::wstring folder_of(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring windows_folder()
{
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size())
        return L"C:\\Windows";
    folder.resize(length);
    return folder;
}

// CreateProcessW may write into the command line, so it gets its own buffer.
unsigned long create_process(
    const std::wstring& application, std::wstring line, DWORD flags, const std::wstring& working_directory)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE,
            flags, nullptr, working_directory.empty() ? nullptr : working_directory.c_str(), &startup, &process))
        return GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace

std::wstring quote_argument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        if (ch == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(ch);
    }
    // Backslashes before the closing quote are doubled so that they do not escape it.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring command_line(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    // The program name is read up to the next quote without escapes, so it is quoted as it is.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments)
        line += L" " + quote_argument(argument);
    return line;
}

unsigned long start_detached(
    const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& working_directory)
{
    if (program.empty())
        return ERROR_INVALID_PARAMETER;
    const std::wstring folder = working_directory.empty() ? folder_of(program) : working_directory;
    return create_process(program, command_line(program, arguments), DETACHED_CREATION_FLAGS, folder);
}

std::wstring explorer_select_command_line(const std::wstring& path)
{
    // Explorer takes the path after the comma as one piece, quoted when it holds blanks or commas.
    return L"\"" + windows_folder() + L"\\explorer.exe\" /select,\"" + path + L"\"";
}

unsigned long reveal_in_explorer(const std::wstring& path)
{
    if (path.empty())
        return ERROR_INVALID_PARAMETER;
    return create_process(windows_folder() + L"\\explorer.exe", explorer_select_command_line(path), 0, {});
}

} // namespace vexlo::win
