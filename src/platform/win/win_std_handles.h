#pragma once

#include "win_bytes.h"

#include <cstddef>

namespace vexlo::win {

// A Win32 HANDLE, spelled without <windows.h> so that Qt adapters can include this header anywhere.
using NativeHandle = void*;

// The raw standard input and output handles (GetStdHandle of -10 and -11); null when there is none.
NativeHandle standard_input();
NativeHandle standard_output();

// Reads with ReadFile until `size` bytes have arrived, a read fails or a read returns nothing (the writer
// closed its end). May return fewer bytes than asked for.
Bytes native_pipe_read(NativeHandle handle, std::size_t size);

// Writes with WriteFile in pieces of at most 65536 bytes until everything is written. False when a write
// fails or writes nothing.
bool native_pipe_write(NativeHandle handle, const Bytes& data);
bool native_pipe_write(NativeHandle handle, const void* data, std::size_t size);

} // namespace vexlo::win
