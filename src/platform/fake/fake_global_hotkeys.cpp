#include "platform/fake/fake_global_hotkeys.h"

namespace vexlo {

GlobalHotkeys::Result FakeGlobalHotkeys::register_hotkey(int id, QKeyCombination combination)
{
    ++register_calls;
    registered.remove(id);
    if (!is_available)
        return Result::unavailable;
    if (combination.key() == Qt::Key(0) || combination.key() == Qt::Key_unknown)
        return Result::invalid;
    if (taken.contains(combination))
        return Result::taken;
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it.value() == combination)
            return Result::taken; // as on the real systems, one combination has one holder
    }
    registered.insert(id, combination);
    return Result::registered;
}

bool FakeGlobalHotkeys::press(QKeyCombination combination)
{
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it.value() == combination) {
            emit triggered(it.key());
            return true;
        }
    }
    return false;
}

} // namespace vexlo
