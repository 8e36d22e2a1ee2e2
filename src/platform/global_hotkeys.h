#pragma once

#include <QKeyCombination>
#include <QObject>

#include <memory>

namespace vexlo {

// System-wide hotkeys: key combinations that reach this program whichever application has the focus.
// Each registration has a caller's id; `triggered(id)` is emitted on the GUI thread (from the event loop,
// never inside `register_hotkey`) once per press: holding the keys down does not repeat it.
// A combination works whatever the state of Caps Lock, Num Lock and Scroll Lock and in every keyboard
// layout group (on X11 its key is looked up in all groups).
class GlobalHotkeys : public QObject {
    Q_OBJECT

public:
    enum class Result {
        registered,
        taken, // another program holds the combination
        unavailable, // this platform or session has no global hotkeys
        invalid, // no key, or a key this platform cannot grab
    };

    ~GlobalHotkeys() override = default;

    // False where hotkeys cannot work at all (then every registration reports `unavailable`).
    virtual bool available() const = 0;
    // Registers `combination` under `id`, replacing what `id` had (also when the new one fails). The
    // modifiers counted are Ctrl, Alt, Shift and Meta; the keypad modifier is ignored.
    virtual Result register_hotkey(int id, QKeyCombination combination) = 0;
    // Unknown ids are ignored.
    virtual void unregister_hotkey(int id) = 0;
    virtual void unregister_all() = 0;

signals:
    void triggered(int id);

protected:
    explicit GlobalHotkeys(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

// The hotkeys of this platform; never null (an object whose available() is false where none work).
std::unique_ptr<GlobalHotkeys> open_global_hotkeys();

} // namespace vexlo
