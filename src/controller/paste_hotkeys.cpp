#include "controller/paste_hotkeys.h"

#include "controller/clipboard_capture.h"
#include "controller/hotkey_controller.h"
#include "controller/paste_automation.h"
#include "controller/smart_paste_sequence.h"
#include "platform/clipboard_writer.h"
#include "platform/focused_window.h"
#include "platform/global_hotkeys.h"
#include "platform/key_injector.h"
#include "platform/raw_key_observer.h"

namespace vexlo {

KeyboardParts real_keyboard_parts()
{
    KeyboardParts parts;
    parts.keys = open_key_injector();
    parts.focus = open_focused_window();
    parts.hotkeys = open_global_hotkeys();
    parts.key_observer = open_raw_key_observer();
    return parts;
}

PasteHotkeys::PasteHotkeys(HistoryStore& store, Settings& settings, CloudSync* cloud_sync, ClipboardCapture& capture,
    ClipboardWriter& writer, KeyboardParts parts, QObject* parent)
    : QObject(parent)
    , _parts(std::move(parts))
    , _capture(capture)
{
    _paste = std::make_unique<PasteAutomation>(writer, *_parts.keys, *_parts.focus, cloud_sync);
    _smart = std::make_unique<SmartPasteSequence>(writer, *_parts.keys, *_parts.hotkeys, *_parts.focus);
    _controller = std::make_unique<HotkeyController>(
        store, settings, *_parts.hotkeys, *_parts.key_observer, *_parts.focus, *_paste, *_smart, cloud_sync);
}

PasteHotkeys::~PasteHotkeys()
{
    if (_capture.hooks.cancel_smart_paste)
        _capture.hooks.cancel_smart_paste = {};
}

void PasteHotkeys::start()
{
    if (_started)
        return;
    _started = true;
    _capture.hooks.cancel_smart_paste = [smart = _smart.get()] { smart->cancel_smart_paste(); };
    _controller->_setup_hotkey();
}

void PasteHotkeys::shut_down()
{
    _smart->cancel_smart_paste();
    _controller->unregister_hotkeys();
}

} // namespace vexlo
