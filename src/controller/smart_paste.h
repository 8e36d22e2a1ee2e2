#pragma once

#include "platform/mixed_clipboard.h"

#include <QList>

namespace vexlo {

// The smart paste as the copy actions see it: a rapid-copy set of texts and images asks to take over the
// next Ctrl+V, and a copy that replaces the set drops that again. Pasting parts one by one needs a global
// Ctrl+V hotkey and synthetic keys; where those are missing nothing is armed, which is what this default
// does.
class SmartPaste {
public:
    virtual ~SmartPaste() = default;
    // Arms the sequence of ("text", text), ("image", path) and ("file", path) parts; true when armed.
    virtual bool prepare_smart_paste_sequence(const QList<ClipboardPart>& sequence)
    {
        Q_UNUSED(sequence);
        return false;
    }
    // Disarms a sequence armed before; nothing when none is.
    virtual void cancel_smart_paste() { }
};

} // namespace vexlo
