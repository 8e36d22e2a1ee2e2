#pragma once

#include "platform/focused_window.h"

namespace vexlo {

// A desktop whose focused window is a number the test sets.
class FakeFocusedWindow : public FocusedWindow {
public:
    bool is_available = true;
    int focused = 1; // 0: no window has the focus
    int remembered = 0;
    int restores = 0;

    bool available() const override { return is_available; }
    bool remember() override
    {
        remembered = is_available ? focused : 0;
        return remembered != 0;
    }
    bool restore() override
    {
        if (remembered == 0)
            return false;
        ++restores;
        focused = remembered;
        return true;
    }
    void forget() override { remembered = 0; }
};

} // namespace vexlo
