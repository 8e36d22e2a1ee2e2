// Command lines, the detached background start and the Explorer reveal command.

#include "win_check.h"
#include "win_process.h"
#include "win_run_registry.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> split_command_line(const std::wstring& line)
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
    WIN_CHECK(words != nullptr);
    std::vector<std::wstring> out(words, words + count);
    LocalFree(words);
    return out;
}

std::wstring temp_folder()
{
    wchar_t folder[MAX_PATH];
    WIN_CHECK(GetTempPathW(MAX_PATH, folder) != 0);
    return folder;
}

std::wstring folder_of(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

void write_text(const std::wstring& path, const std::wstring& text)
{
    const std::wstring partial = path + L".part";
    HANDLE handle = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        std::exit(3);
    DWORD written = 0;
    WriteFile(handle, text.data(), DWORD(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(handle);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring read_text(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring text(4096, L'\0');
    DWORD got = 0;
    ReadFile(handle, text.data(), DWORD(text.size() * sizeof(wchar_t)), &got, nullptr);
    CloseHandle(handle);
    text.resize(got / sizeof(wchar_t));
    return text;
}

void check_quoting()
{
    const std::vector<std::wstring> arguments = {
        L"--background",
        L"plain",
        L"",
        L"two words",
        L"C:\\Program Files\\Vexlo\\",
        L"C:\\path\\no-space\\",
        L"say \"hi\"",
        L"back\\\\\"slash",
        L"trailing\\\\",
        L"tab\there",
        L"chrome-extension://abcdefghijklmnop/",
        L"\u0444\u0430\u0439\u043b \u043e\u0442\u0447\u0451\u0442.pdf",
    };
    const std::wstring program = L"C:\\Program Files\\Vexlo\\vexlo.exe";
    const std::vector<std::wstring> words = split_command_line(vexlo::win::command_line(program, arguments));
    WIN_CHECK(words.size() == arguments.size() + 1);
    WIN_CHECK(words[0] == program);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (words[i + 1] != arguments[i])
            std::fprintf(stderr, "argument %u differs\n", unsigned(i));
        WIN_CHECK(words[i + 1] == arguments[i]);
    }
    WIN_CHECK(vexlo::win::quote_argument(L"--background") == L"--background");
    WIN_CHECK(vexlo::win::quote_argument(L"a b") == L"\"a b\"");
}

void check_explorer_command()
{
    const std::wstring path = L"C:\\Users\\\u0410\u043d\u043d\u0430\\My files, 2024\\report.pdf";
    const std::wstring line = vexlo::win::explorer_select_command_line(path);
    const std::vector<std::wstring> words = split_command_line(line);
    WIN_CHECK(words.size() == 2);
    WIN_CHECK(words[0].size() > 13 && words[0].substr(words[0].size() - 13) == L"\\explorer.exe");
    WIN_CHECK(words[1] == L"/select," + path);
    WIN_CHECK(line.substr(line.size() - path.size() - 10) == L"/select,\"" + path + L"\"");
    WIN_CHECK(vexlo::win::reveal_in_explorer(L"") != 0);
}

void check_detached_start()
{
    const std::wstring marker = temp_folder() + L"vexlo-detached-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(marker.c_str());
    const std::wstring self = vexlo::win::current_executable_path();
    WIN_CHECK(vexlo::win::start_detached(self, {L"--child", marker, L"two words"}) == 0);

    std::wstring report;
    for (int i = 0; i < 600 && report.empty(); ++i) {
        Sleep(50);
        report = read_text(marker);
    }
    DeleteFileW(marker.c_str());
    // The child reports its arguments and its working folder, one per line.
    WIN_CHECK(report == L"--child\n" + marker + L"\ntwo words\n" + folder_of(self) + L"\nno console\n");

    WIN_CHECK(vexlo::win::start_detached(L"", {}) != 0);
    WIN_CHECK(vexlo::win::start_detached(temp_folder() + L"missing-program.exe", {}) != 0);
    WIN_CHECK(vexlo::win::DETACHED_CREATION_FLAGS == 134218248);
}

int child(const std::vector<std::wstring>& words)
{
    std::wstring report;
    for (std::size_t i = 1; i < words.size(); ++i)
        report += words[i] + L"\n";
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring current(folder, length);
    while (current.size() > 3 && current.back() == L'\\')
        current.pop_back();
    report += current + L"\n";
    // Started detached: no console of its own nor its parent's.
    report += GetConsoleWindow() == nullptr ? L"no console\n" : L"console\n";
    write_text(words[2], report);
    return 0;
}

} // namespace

int main()
{
    const std::vector<std::wstring> words = split_command_line(GetCommandLineW());
    if (words.size() >= 3 && words[1] == L"--child")
        return child(words);
    check_quoting();
    check_explorer_command();
    check_detached_start();
    std::puts("process: all checks passed");
    return 0;
}
