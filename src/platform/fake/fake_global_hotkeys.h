#pragma once

#include "platform/global_hotkeys.h"

#include <QList>
#include <QMap>

namespace vexlo {

// Hotkeys of a pretend desktop: `taken` lists combinations other programs hold; `press` plays the user
// pressing a combination (emits `triggered` for the id that holds it).
class FakeGlobalHotkeys : public GlobalHotkeys {
public:
    bool is_available = true;
    QList<QKeyCombination> taken;
    QMap<int, QKeyCombination> registered; // id → combination
    int register_calls = 0;

    bool available() const override { return is_available; }
    Result register_hotkey(int id, QKeyCombination combination) override;
    void unregister_hotkey(int id) override { registered.remove(id); }
    void unregister_all() override { registered.clear(); }

    // True when some id held the combination.
    bool press(QKeyCombination combination);
};

} // namespace vexlo
