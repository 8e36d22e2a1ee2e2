// The Win32 clipboard pieces of capture and copy: the CF_HDROP block byte for byte, its hand-over to the
// clipboard, and the privacy marks of password managers.

#include "win_check.h"
#include "win_clipboard.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

using vexlo::win::Bytes;

namespace {

Bytes header()
{
    return {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
}

void append_utf16(Bytes& out, const std::wstring& text)
{
    for (wchar_t ch : text) {
        out.push_back(std::uint8_t(std::uint16_t(ch) & 0xff));
        out.push_back(std::uint8_t(std::uint16_t(ch) >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

Bytes clipboard_bytes(UINT format)
{
    Bytes out;
    WIN_CHECK(OpenClipboard(nullptr));
    HANDLE handle = GetClipboardData(format);
    if (handle) {
        const auto* data = static_cast<const std::uint8_t*>(GlobalLock(handle));
        WIN_CHECK(data != nullptr);
        out.assign(data, data + GlobalSize(handle));
        GlobalUnlock(handle);
    }
    CloseClipboard();
    return out;
}

// Puts plain text plus the given registered formats (each holding the DWORD, or nothing when negative).
void put_marked_text(const std::vector<std::pair<const wchar_t*, long>>& marks)
{
    WIN_CHECK(OpenClipboard(nullptr));
    WIN_CHECK(EmptyClipboard());
    const wchar_t text[] = L"hunter2";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    std::memcpy(GlobalLock(block), text, sizeof(text));
    GlobalUnlock(block);
    WIN_CHECK(SetClipboardData(CF_UNICODETEXT, block) != nullptr);
    for (const auto& [name, value] : marks) {
        const UINT format = RegisterClipboardFormatW(name);
        WIN_CHECK(format != 0);
        HGLOBAL mark = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        const DWORD word = DWORD(value < 0 ? 0 : value);
        std::memcpy(GlobalLock(mark), &word, sizeof(word));
        GlobalUnlock(mark);
        WIN_CHECK(SetClipboardData(format, mark) != nullptr);
    }
    CloseClipboard();
}

void check_payload_layout()
{
    Bytes one = header();
    append_utf16(one, L"C:\\Users\\Анна\\отчёт.pdf");
    one.push_back(0);
    one.push_back(0);
    WIN_CHECK(vexlo::win::hdrop_payload({L"C:\\Users\\Анна\\отчёт.pdf"}) == one);

    Bytes two = header();
    append_utf16(two, L"C:\\a.png");
    append_utf16(two, L"D:\\b c\\d.txt");
    two.push_back(0);
    two.push_back(0);
    const Bytes built = vexlo::win::hdrop_payload({L"C:\\a.png", L"D:\\b c\\d.txt"});
    WIN_CHECK(built == two);
    WIN_CHECK(built.size() == 20 + (8 + 1) * 2 + (12 + 1) * 2 + 2);
}

void check_clipboard_write()
{
    WIN_CHECK(!vexlo::win::write_file_list_clipboard({}));

    const std::vector<std::wstring> paths = {L"C:\\windows\\win.ini", L"C:\\Папка\\файл один.txt"};
    WIN_CHECK(vexlo::win::write_file_list_clipboard(paths));
    const Bytes expected = vexlo::win::hdrop_payload(paths);
    const Bytes stored = clipboard_bytes(CF_HDROP);
    // The block may be rounded up by the allocator; the payload itself is exact.
    WIN_CHECK(stored.size() >= expected.size());
    WIN_CHECK(std::memcmp(stored.data(), expected.data(), expected.size()) == 0);

    // What a reader of the file list sees.
    WIN_CHECK(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    WIN_CHECK(drop != nullptr);
    WIN_CHECK(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 2);
    wchar_t name[MAX_PATH] = {};
    DragQueryFileW(drop, 1, name, MAX_PATH);
    WIN_CHECK(std::wstring(name) == paths[1]);
    // The write replaced everything that was there before.
    WIN_CHECK(!IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();

    // With a text, both forms are there and the file list is unchanged.
    WIN_CHECK(vexlo::win::write_file_list_clipboard(paths, L"два файла"));
    const Bytes with_text = clipboard_bytes(CF_HDROP);
    WIN_CHECK(std::memcmp(with_text.data(), expected.data(), expected.size()) == 0);
    const Bytes text = clipboard_bytes(CF_UNICODETEXT);
    WIN_CHECK(text.size() >= 20);
    WIN_CHECK(std::wstring(reinterpret_cast<const wchar_t*>(text.data())) == L"два файла");
}

void check_privacy_marks()
{
    using vexlo::win::read_clipboard_privacy;
    struct Case {
        std::vector<std::pair<const wchar_t*, long>> marks;
        bool exclude;
        bool local_only;
    };
    const std::vector<Case> cases = {
        {{}, false, false},
        {{{L"ExcludeClipboardContentFromMonitorProcessing", -1}}, true, false},
        {{{L"Clipboard Viewer Ignore", -1}}, true, false},
        {{{L"CanIncludeInClipboardHistory", 0}}, true, false},
        {{{L"CanIncludeInClipboardHistory", 1}}, false, false},
        {{{L"CanUploadToCloudClipboard", 0}}, false, true},
        {{{L"CanUploadToCloudClipboard", 1}, {L"CanIncludeInClipboardHistory", 1}}, false, false},
    };
    for (const Case& entry : cases) {
        put_marked_text(entry.marks);
        const auto marks = read_clipboard_privacy();
        WIN_CHECK(marks.exclude == entry.exclude);
        WIN_CHECK(marks.local_only == entry.local_only);
    }
}

void check_key_poll()
{
    // A press made through the input queue is seen as "pressed since the last query" and "down now",
    // and the release clears "down".
    vexlo::win::poll_printscreen_key();
    keybd_event(VK_SNAPSHOT, 0, 0, 0);
    const auto down = vexlo::win::poll_printscreen_key();
    keybd_event(VK_SNAPSHOT, 0, KEYEVENTF_KEYUP, 0);
    const auto up = vexlo::win::poll_printscreen_key();
    WIN_CHECK(down.ok && down.down_now && down.pressed_since_last);
    WIN_CHECK(up.ok && !up.down_now);
}

} // namespace

int main()
{
    check_payload_layout();
    check_clipboard_write();
    check_privacy_marks();
    check_key_poll();
    std::puts("win clipboard: all checks passed");
    return 0;
}
