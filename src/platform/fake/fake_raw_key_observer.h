#pragma once

#include "platform/raw_key_observer.h"

namespace vexlo {

// Plays key events to whoever listens, as the desktop would.
class FakeRawKeyObserver : public RawKeyObserver {
public:
    bool is_available = true;

    bool available() const override { return is_available; }
    void send(int key, bool down, bool synthetic = false, quint32 native_code = 0)
    {
        emit key_event(RawKeyEvent {key, down, synthetic, native_code, false});
    }
    // A press and a release of the key.
    void tap(int key, bool synthetic = false)
    {
        send(key, true, synthetic);
        send(key, false, synthetic);
    }
};

} // namespace vexlo
