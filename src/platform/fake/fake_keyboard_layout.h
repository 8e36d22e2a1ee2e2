#pragma once

#include "platform/keyboard_layout.h"

#include <QStringList>

namespace vexlo {

// Layouts of a pretend keyboard by their labels ("EN", "RU", or any other name); `active` indexes `layouts`.
class FakeKeyboardLayout : public KeyboardLayout {
public:
    QStringList layouts {QStringLiteral("EN"), QStringLiteral("RU")};
    int active = 0;
    int toggles = 0;

    bool available() const override { return true; }
    QString current_label() const override
    {
        const bool both = layouts.contains(QStringLiteral("EN")) && layouts.contains(QStringLiteral("RU"));
        const QString label = active >= 0 && active < layouts.size() ? layouts.at(active) : QString();
        return both && (label == QStringLiteral("EN") || label == QStringLiteral("RU")) ? label : QStringLiteral("ЯЗ");
    }
    void toggle() override
    {
        ++toggles;
        if (!layouts.contains(QStringLiteral("EN")) || !layouts.contains(QStringLiteral("RU")))
            return;
        active = layouts.indexOf(current_label() == QStringLiteral("RU") ? QStringLiteral("EN") : QStringLiteral("RU"));
    }
};

} // namespace vexlo
