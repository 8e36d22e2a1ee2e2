// The read and write loops over pipes, and the standard handles of a child whose input and output are pipes.

#include "win_check.h"
#include "win_run_registry.h"
#include "win_std_handles.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <thread>

using vexlo::win::Bytes;

namespace {

Bytes pattern(std::size_t size)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t((i * 131 + 7) & 0xff);
    return out;
}

void check_pipe_loops()
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    WIN_CHECK(CreatePipe(&read_end, &write_end, nullptr, 4096));
    // Far more than the pipe holds: both loops have to go round many times.
    const Bytes data = pattern(300000);
    bool wrote = false;
    std::thread writer([&] {
        wrote = vexlo::win::native_pipe_write(write_end, data);
        CloseHandle(write_end);
    });
    const Bytes got = vexlo::win::native_pipe_read(read_end, data.size());
    writer.join();
    WIN_CHECK(wrote);
    WIN_CHECK(got == data);

    // The writer closed: a further read returns what is left, here nothing.
    WIN_CHECK(vexlo::win::native_pipe_read(read_end, 4).empty());
    CloseHandle(read_end);

    // A short message followed by the end of the pipe gives fewer bytes than asked for.
    WIN_CHECK(CreatePipe(&read_end, &write_end, nullptr, 0));
    WIN_CHECK(vexlo::win::native_pipe_write(write_end, pattern(10)));
    CloseHandle(write_end);
    WIN_CHECK(vexlo::win::native_pipe_read(read_end, 100) == pattern(10));
    CloseHandle(read_end);

    // Writing into a pipe nobody reads any more fails instead of looping.
    WIN_CHECK(CreatePipe(&read_end, &write_end, nullptr, 0));
    CloseHandle(read_end);
    WIN_CHECK(!vexlo::win::native_pipe_write(write_end, pattern(100)));
    CloseHandle(write_end);

    WIN_CHECK(vexlo::win::native_pipe_read(nullptr, 4).empty());
    WIN_CHECK(!vexlo::win::native_pipe_write(nullptr, pattern(1)));
}

std::uint32_t length_of(const Bytes& header)
{
    return std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8 | std::uint32_t(header[2]) << 16
        | std::uint32_t(header[3]) << 24;
}

// The child: reads one length-prefixed frame from standard input and writes it back reversed.
int echo_child()
{
    const Bytes header = vexlo::win::native_pipe_read(vexlo::win::standard_input(), 4);
    if (header.size() != 4)
        return 2;
    Bytes body = vexlo::win::native_pipe_read(vexlo::win::standard_input(), length_of(header));
    if (body.size() != length_of(header))
        return 3;
    Bytes reply(body.rbegin(), body.rend());
    return vexlo::win::native_pipe_write(vexlo::win::standard_output(), header)
            && vexlo::win::native_pipe_write(vexlo::win::standard_output(), reply)
        ? 0
        : 4;
}

void check_child_standard_handles()
{
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE to_child = nullptr;
    HANDLE from_child = nullptr;
    HANDLE child_out = nullptr;
    WIN_CHECK(CreatePipe(&child_in, &to_child, &inherit, 0));
    WIN_CHECK(CreatePipe(&from_child, &child_out, &inherit, 0));
    SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process {};
    std::wstring line = L"\"" + vexlo::win::current_executable_path() + L"\" --echo";
    WIN_CHECK(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(child_in);
    CloseHandle(child_out);

    const Bytes body = pattern(150000);
    Bytes frame = {std::uint8_t(body.size()), std::uint8_t(body.size() >> 8), std::uint8_t(body.size() >> 16), 0};
    frame.insert(frame.end(), body.begin(), body.end());
    bool sent = false;
    std::thread writer([&] {
        sent = vexlo::win::native_pipe_write(to_child, frame);
        CloseHandle(to_child);
    });
    const Bytes header = vexlo::win::native_pipe_read(from_child, 4);
    WIN_CHECK(header.size() == 4 && length_of(header) == body.size());
    const Bytes reply = vexlo::win::native_pipe_read(from_child, body.size());
    writer.join();
    WIN_CHECK(sent);
    WIN_CHECK(reply == Bytes(body.rbegin(), body.rend()));
    CloseHandle(from_child);

    WIN_CHECK(WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    WIN_CHECK(code == 0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--echo")
        return echo_child();
    check_pipe_loops();
    check_child_standard_handles();
    std::puts("standard handles: all checks passed");
    return 0;
}
