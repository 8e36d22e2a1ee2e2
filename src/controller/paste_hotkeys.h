#pragma once

#include "platform/clipboard_writer.h"
#include "platform/focused_window.h"
#include "platform/global_hotkeys.h"
#include "platform/key_injector.h"
#include "platform/raw_key_observer.h"

#include <QObject>

#include <memory>

namespace vexlo {

class ClipboardCapture;
class CloudSync;
class HistoryStore;
class HotkeyController;
class PasteAutomation;
class Settings;
class SmartPasteSequence;

// The desktop services that hotkeys and pasting work on.
struct KeyboardParts {
    std::unique_ptr<KeyInjector> keys;
    std::unique_ptr<FocusedWindow> focus;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<RawKeyObserver> key_observer;
};
// The platform's own: XTest/keybd_event keys, the focused window, grabbed
// or registered hotkeys and the raw key observer (each "not available" where it cannot work).
KeyboardParts real_keyboard_parts();

// Hotkeys, the double tap, the paste of entries and the smart paste, wired together and to the capture
// (a foreign copy disarms the smart paste). Every write goes through the application's one clipboard
// writer, so none of them is captured.
class PasteHotkeys : public QObject {
    Q_OBJECT

public:
    PasteHotkeys(HistoryStore& store, Settings& settings, CloudSync* cloud_sync, ClipboardCapture& capture,
        ClipboardWriter& writer, KeyboardParts parts, QObject* parent = nullptr);
    ~PasteHotkeys() override;

    // Registers the hotkeys and starts watching keys (once).
    void start();
    // Quitting: every hotkey is let go.
    void shut_down();

    HotkeyController& hotkeys() const { return *_controller; }
    PasteAutomation& paste() const { return *_paste; }
    SmartPasteSequence& smart_paste() const { return *_smart; }

private:
    KeyboardParts _parts;
    ClipboardCapture& _capture;
    std::unique_ptr<PasteAutomation> _paste;
    std::unique_ptr<SmartPasteSequence> _smart;
    std::unique_ptr<HotkeyController> _controller;
    bool _started = false;
};

} // namespace vexlo
