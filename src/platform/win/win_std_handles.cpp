#include "win_std_handles.h"

#include <windows.h>

#include <algorithm>

namespace vexlo::win {
namespace {

NativeHandle standard_handle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace

NativeHandle standard_input()
{
    return standard_handle(STD_INPUT_HANDLE);
}

NativeHandle standard_output()
{
    return standard_handle(STD_OUTPUT_HANDLE);
}

Bytes native_pipe_read(NativeHandle handle, std::size_t size)
{
    Bytes out;
    if (!handle)
        return out;
    out.resize(size);
    std::size_t filled = 0;
    while (filled < size) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - filled, 1u << 20));
        DWORD got = 0;
        if (!ReadFile(handle, out.data() + filled, wanted, &got, nullptr) || got == 0)
            break;
        filled += got;
    }
    out.resize(filled);
    return out;
}

bool native_pipe_write(NativeHandle handle, const void* data, std::size_t size)
{
    if (!handle)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    while (written < size) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - written, 65536));
        DWORD done = 0;
        if (!WriteFile(handle, bytes + written, piece, &done, nullptr) || done == 0)
            return false;
        written += done;
    }
    return true;
}

bool native_pipe_write(NativeHandle handle, const Bytes& data)
{
    return native_pipe_write(handle, data.data(), data.size());
}

} // namespace vexlo::win
