// Remembering the foreground window and bringing it back.

#include "win_check.h"
#include "win_foreground.h"
#include "win_pump.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

HWND make_window(const wchar_t* title)
{
    static bool registered = false;
    WNDCLASSW kind {};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"VexloForegroundTest";
    if (!registered)
        WIN_CHECK(RegisterClassW(&kind) != 0);
    registered = true;
    HWND window = CreateWindowExW(0, kind.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
        nullptr, nullptr, kind.hInstance, nullptr);
    WIN_CHECK(window != nullptr);
    return window;
}

// The usual case: the window to bring back belongs to another program, while this one is in front.
void check_other_process(HWND own)
{
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE from_child = nullptr;
    HANDLE child_out = nullptr;
    WIN_CHECK(CreatePipe(&from_child, &child_out, &inherit, 0));
    SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    wchar_t self[MAX_PATH];
    WIN_CHECK(GetModuleFileNameW(nullptr, self, MAX_PATH) != 0);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --window";
    PROCESS_INFORMATION process {};
    WIN_CHECK(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(child_out);
    std::uint64_t value = 0;
    DWORD got = 0;
    WIN_CHECK(ReadFile(from_child, &value, sizeof(value), &got, nullptr) && got == sizeof(value));
    CloseHandle(from_child);
    const auto foreign = vexlo::win::WindowId(value);
    WIN_CHECK(vexlo::win::window_process_id(foreign) == process.dwProcessId);

    SetForegroundWindow(own);
    pump_for(100);
    WIN_CHECK(vexlo::win::foreground_window() == reinterpret_cast<vexlo::win::WindowId>(own));
    WIN_CHECK(vexlo::win::restore_foreground_window(foreign));
    pump_for(100);
    WIN_CHECK(vexlo::win::foreground_window() == foreign);

    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    WIN_CHECK(!vexlo::win::restore_foreground_window(foreign));
}

// The other program: shows a window, reports its handle and keeps serving its messages until ended.
int window_child()
{
    HWND window = make_window(L"other program");
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(window);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &value, sizeof(value), &written, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--window")
        return window_child();
    WIN_CHECK(!vexlo::win::restore_foreground_window(0));
    WIN_CHECK(!vexlo::win::window_exists(0));
    WIN_CHECK(vexlo::win::window_process_id(0) == 0);

    HWND first = make_window(L"first");
    const auto first_id = reinterpret_cast<vexlo::win::WindowId>(first);
    WIN_CHECK(vexlo::win::window_exists(first_id));
    WIN_CHECK(vexlo::win::window_process_id(first_id) == GetCurrentProcessId());
    pump_for(100);
    const vexlo::win::WindowId remembered = vexlo::win::foreground_window();

    WIN_CHECK(remembered == first_id);

    HWND second = make_window(L"second");
    pump_for(100);
    WIN_CHECK(vexlo::win::foreground_window() == reinterpret_cast<vexlo::win::WindowId>(second));
    WIN_CHECK(vexlo::win::restore_foreground_window(first_id));
    pump_for(100);
    WIN_CHECK(vexlo::win::foreground_window() == first_id);
    WIN_CHECK(GetFocus() == first);

    check_other_process(first);

    // A minimised window comes back restored.
    ShowWindow(first, SW_MINIMIZE);
    pump_for(100);
    WIN_CHECK(vexlo::win::restore_foreground_window(first_id));
    pump_for(100);
    WIN_CHECK(!IsIconic(first));
    WIN_CHECK(vexlo::win::foreground_window() == first_id);

    DestroyWindow(first);
    WIN_CHECK(!vexlo::win::window_exists(first_id));
    WIN_CHECK(!vexlo::win::restore_foreground_window(first_id));
    DestroyWindow(second);
    std::puts("foreground: all checks passed");
    return 0;
}
