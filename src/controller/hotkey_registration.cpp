#include "controller/hotkey_registration.h"

#include "controller/hotkey_parts.h"

namespace vexlo {

GlobalHotkeys::Result register_hotkey(GlobalHotkeys& hotkeys, const QString& sequence, int id)
{
    hotkeys.unregister_hotkey(id);
    const std::optional<QKeyCombination> combination = hotkey_combination(sequence);
    if (!combination)
        return GlobalHotkeys::Result::invalid;
    return hotkeys.register_hotkey(id, *combination);
}

} // namespace vexlo
