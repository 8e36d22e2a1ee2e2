#pragma once

#include "win_bytes.h"

#include <string>
#include <vector>

namespace vexlo::win {

// The CF_HDROP block of a file list: a 20-byte DROPFILES header (pFiles 20, pt 0/0, fNC 0, fWide 1),
// then every path in UTF-16LE followed by one NUL, then one more NUL that ends the list.
Bytes hdrop_payload(const std::vector<std::wstring>& paths);

// Replaces the clipboard's content with the file list (CF_HDROP) of the paths and, when `text` is not
// empty, that text (CF_UNICODETEXT), inside one open-close bracket without an owner window. False on
// any failure; the clipboard is closed again whenever it was opened.
bool write_file_list_clipboard(const std::vector<std::wstring>& paths, const std::wstring& text = {});

// Marks that other programs (password managers above all) put beside what they copy.
struct ClipboardPrivacy {
    // The content must not be recorded at all: "ExcludeClipboardContentFromMonitorProcessing" or
    // "Clipboard Viewer Ignore" is present, or "CanIncludeInClipboardHistory" holds the DWORD 0.
    bool exclude = false;
    // The content may be kept on this device but never sent anywhere: "CanUploadToCloudClipboard" = 0.
    bool local_only = false;
};

// Reads the marks of the current clipboard content. When the clipboard cannot be opened, only the marks
// that need no data (the presence of the two exclusion formats) are known.
ClipboardPrivacy read_clipboard_privacy();

// One query of the PrintScreen key (VK_SNAPSHOT) with GetAsyncKeyState.
struct KeyPoll {
    bool ok = false; // false: the query is not possible (no input desktop)
    bool down_now = false; // bit 0x8000
    bool pressed_since_last = false; // bit 0x0001
};
KeyPoll poll_printscreen_key();

} // namespace vexlo::win
