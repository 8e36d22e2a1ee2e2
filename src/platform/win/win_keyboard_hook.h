#pragma once

#include "win_keys.h"

#include <functional>

namespace vexlo::win {

// Watches every key stroke of the desktop through a WH_KEYBOARD_LL hook without swallowing any: each event
// goes on to the next hook (CallNextHookEx) after the callback ran. The system calls the hook on the thread
// that installed it, while that thread waits for messages, so construct it on the GUI thread. Keep the
// callback short: the system drops a hook that keeps it waiting too long.
//
// Several watchers share one system hook, installed with the first and removed with the last.
class KeyboardHook {
public:
    using Callback = std::function<void(const KeyStroke&)>;

    explicit KeyboardHook(Callback callback);
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // False when SetWindowsHookExW failed; `error` then holds its system error.
    bool installed() const { return _installed; }
    unsigned long error() const { return _error; }

private:
    friend struct KeyboardHookDispatch;
    Callback _callback;
    bool _installed = false;
    unsigned long _error = 0;
};

} // namespace vexlo::win
