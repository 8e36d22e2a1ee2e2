#pragma once

#include <windows.h>

// Dispatches the thread's messages until `done()` holds or `limit_ms` passed (a guard against a hang, not a
// timing condition: the checks that follow decide).
template<typename Done> bool pump_until(Done done, DWORD limit_ms = 10000)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done())
            return true;
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= limit_ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(limit_ms - spent < 50 ? limit_ms - spent : 50), QS_ALLINPUT);
    }
}

// Dispatches whatever is queued now, plus what arrives within a short while.
inline void pump_for(DWORD ms)
{
    pump_until([] { return false; }, ms);
}
