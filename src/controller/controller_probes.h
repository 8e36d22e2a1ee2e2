#pragma once

#include "controller/clipboard_capture.h"
#include "controller/hotkey_controller.h"
#include "controller/paste_automation.h"
#include "platform/clipboard_reader.h"
#include "platform/printscreen_key.h"

#include <memory>

namespace vexlo {

// Tests and benchmarks reach the private steps of the controller's parts through these, never the code
// of the program.

struct ClipboardCaptureProbe {
    ClipboardCapture& c;

    void setup_printscreen_tracking() const { c._setup_printscreen_tracking(); }
    void setup_printscreen_tracking(std::unique_ptr<PrintScreenKey> key) const
    {
        c._setup_printscreen_tracking(std::move(key));
    }
    void connect_clipboard(QClipboard* clipboard) const { c._connect_clipboard(clipboard); }
    void connect_clipboard(QClipboard* clipboard, std::unique_ptr<ClipboardReader> reader) const
    {
        c._connect_clipboard(clipboard, std::move(reader));
    }
    void poll_printscreen() const { c._poll_printscreen(); }
    bool consume_printscreen_marker() const { return c._consume_printscreen_marker(); }
    double printscreen_pending_at() const { return c._printscreen_pending_at; }
};

struct HotkeyControllerProbe {
    HotkeyController& c;

    void setup_hotkey() const { c._setup_hotkey(); }
};

struct PasteAutomationProbe {
    PasteAutomation& p;

    void perform_quick_paste_item(const ClipItemPtr& item) const { p._perform_quick_paste_item(item); }
};

} // namespace vexlo
