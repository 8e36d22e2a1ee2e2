#pragma once

#include <QObject>

#include <memory>

namespace vexlo {

// One key going down or up anywhere on the desktop.
struct RawKeyEvent {
    // The key without regard to layout or modifiers: Qt::Key_Control, Key_Alt, Key_Shift, Key_Meta,
    // Key_Print, letters (Key_A...), digits, F-keys, ...; Qt::Key_unknown for keys without a Qt name.
    // Left and right modifier keys share one value.
    int key = 0;
    bool down = false;
    // Sent by this program itself (the key injector), not typed. Keys injected by other programs (remote
    // desktops, xdotool, on-screen keyboards) count as typed.
    bool synthetic = false;
    // The platform's own code of the physical key (X11 keycode, Windows virtual key), to tell left from
    // right or one key from another that shares `key`.
    quint32 native_code = 0;
    // Auto-repeat of a key already held (only where the platform tells).
    bool repeat = false;
};

// Watches every key press and release of the whole desktop without ever swallowing one, for the
// double tap of a modifier and the PrintScreen key. `key_event` is emitted on the GUI thread from the
// event loop, in the order the keys happened; nothing wakes up while no key is pressed.
//
// "synthetic" is decided by this program's own sending, not by the input device: on X11 every injected
// key, ours or another program's, comes from the same XTest device, so a key counts as synthetic only
// when it comes from that device and matches a key this program's injector sent moments before. On
// Windows the injector marks its keys with its own extra information.
class RawKeyObserver : public QObject {
    Q_OBJECT

public:
    ~RawKeyObserver() override = default;
    // False where the desktop's keys cannot be watched (then no event ever arrives).
    virtual bool available() const = 0;

signals:
    void key_event(const vexlo::RawKeyEvent& event);

protected:
    explicit RawKeyObserver(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

// The observer of this platform; never null.
std::unique_ptr<RawKeyObserver> open_raw_key_observer();

} // namespace vexlo

Q_DECLARE_METATYPE(vexlo::RawKeyEvent)
