#include "win_keyboard_hook.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace vexlo::win {

struct KeyboardHookDispatch {
    static std::vector<KeyboardHook*>& watchers()
    {
        static std::vector<KeyboardHook*> list;
        return list;
    }
    static HHOOK& handle()
    {
        static HHOOK hook = nullptr;
        return hook;
    }

    static LRESULT CALLBACK procedure(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION && data != 0) {
            const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
            KeyStroke stroke;
            stroke.virtual_key = event->vkCode;
            stroke.down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            stroke.injected = (event->flags & LLKHF_INJECTED) != 0;
            stroke.time_ms = event->time;
            stroke.extra_info = static_cast<std::uintptr_t>(event->dwExtraInfo);
            // A callback may remove watchers (itself included): call only those still present.
            const std::vector<KeyboardHook*> snapshot = watchers();
            for (KeyboardHook* watcher : snapshot) {
                const auto& now = watchers();
                if (std::find(now.begin(), now.end(), watcher) != now.end() && watcher->_callback)
                    watcher->_callback(stroke);
            }
        }
        return CallNextHookEx(handle(), code, message, data);
    }
};

KeyboardHook::KeyboardHook(Callback callback)
    : _callback(std::move(callback))
{
    HHOOK& hook = KeyboardHookDispatch::handle();
    if (!hook) {
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookDispatch::procedure, GetModuleHandleW(nullptr), 0);
        if (!hook) {
            _error = GetLastError();
            return;
        }
    }
    KeyboardHookDispatch::watchers().push_back(this);
    _installed = true;
}

KeyboardHook::~KeyboardHook()
{
    if (!_installed)
        return;
    auto& list = KeyboardHookDispatch::watchers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    HHOOK& hook = KeyboardHookDispatch::handle();
    if (list.empty() && hook) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

} // namespace vexlo::win
