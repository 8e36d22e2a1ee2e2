#include "win_clipboard.h"

#include <windows.h>

#include <cstring>

namespace vexlo::win {
namespace {

void put_u32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t((value >> (8 * i)) & 0xff));
}

void put_utf16(Bytes& out, const std::wstring& text)
{
    // wchar_t is UTF-16 on Windows; written little-endian whatever the host, so the block is the same
    // when built and checked elsewhere.
    for (wchar_t ch : text) {
        const auto unit = std::uint16_t(ch);
        out.push_back(std::uint8_t(unit & 0xff));
        out.push_back(std::uint8_t(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// Opening fails while another program holds the clipboard; such holds are short, so try a few times.
bool open_clipboard()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(2);
    }
    return false;
}

bool dword_format_is_zero(UINT format)
{
    HANDLE handle = GetClipboardData(format);
    if (!handle)
        return false;
    const SIZE_T size = GlobalSize(handle);
    const void* data = GlobalLock(handle);
    if (!data)
        return false;
    DWORD value = 1;
    if (size >= sizeof(DWORD))
        std::memcpy(&value, data, sizeof(DWORD));
    GlobalUnlock(handle);
    return size >= sizeof(DWORD) && value == 0;
}

// Hands a copy of the bytes to the clipboard as `format`; the block belongs to the system afterwards.
bool set_clipboard_block(UINT format, const void* bytes, std::size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    bool ok = false;
    void* target = GlobalLock(block);
    if (target) {
        std::memcpy(target, bytes, size);
        GlobalUnlock(block);
        ok = SetClipboardData(format, block) != nullptr;
    }
    if (!ok)
        GlobalFree(block);
    return ok;
}

} // namespace

Bytes hdrop_payload(const std::vector<std::wstring>& paths)
{
    Bytes out;
    put_u32(out, 20); // pFiles
    put_u32(out, 0); // pt.x
    put_u32(out, 0); // pt.y
    put_u32(out, 0); // fNC
    put_u32(out, 1); // fWide
    for (const std::wstring& path : paths)
        put_utf16(out, path);
    out.push_back(0);
    out.push_back(0);
    return out;
}

bool write_file_list_clipboard(const std::vector<std::wstring>& paths, const std::wstring& text)
{
    if (paths.empty())
        return false;
    const Bytes payload = hdrop_payload(paths);
    if (!OpenClipboard(nullptr))
        return false;
    bool ok = EmptyClipboard() && set_clipboard_block(CF_HDROP, payload.data(), payload.size());
    if (ok && !text.empty())
        ok = set_clipboard_block(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    CloseClipboard();
    return ok;
}

ClipboardPrivacy read_clipboard_privacy()
{
    static const UINT exclude_format = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    static const UINT viewer_ignore_format = RegisterClipboardFormatW(L"Clipboard Viewer Ignore");
    static const UINT history_format = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    static const UINT cloud_format = RegisterClipboardFormatW(L"CanUploadToCloudClipboard");

    ClipboardPrivacy marks;
    if ((exclude_format && IsClipboardFormatAvailable(exclude_format))
        || (viewer_ignore_format && IsClipboardFormatAvailable(viewer_ignore_format))) {
        marks.exclude = true;
        return marks;
    }
    const bool history_mark = history_format && IsClipboardFormatAvailable(history_format);
    const bool cloud_mark = cloud_format && IsClipboardFormatAvailable(cloud_format);
    if (!history_mark && !cloud_mark)
        return marks;
    if (!open_clipboard()) {
        // The value cannot be read: a program that bothered to mark its content is keeping it private.
        marks.exclude = history_mark;
        marks.local_only = cloud_mark;
        return marks;
    }
    marks.exclude = history_mark && dword_format_is_zero(history_format);
    marks.local_only = cloud_mark && dword_format_is_zero(cloud_format);
    CloseClipboard();
    return marks;
}

KeyPoll poll_printscreen_key()
{
    KeyPoll poll;
    SetLastError(0);
    const SHORT state = GetAsyncKeyState(VK_SNAPSHOT);
    if (state == 0 && GetLastError() != 0)
        return poll;
    poll.ok = true;
    poll.down_now = (std::uint16_t(state) & 0x8000) != 0;
    poll.pressed_since_last = (state & 0x0001) != 0;
    return poll;
}

} // namespace vexlo::win
