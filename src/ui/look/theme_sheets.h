#pragma once

#include <QString>

namespace vexlo {

// The five style sheets a theme is built from, applied in this order; each later one only overrides
// what differs. `@ui_fonts` and `@code_fonts` stand for the font family lists that `app_style` fills in.
extern const QString STYLE; // base dark sheet: fonts, every widget class and object name
extern const QString MODERN_STYLE; // the current dark look: navy surfaces, underlined tabs, cards
extern const QString LIGHT_STYLE; // light overrides of STYLE
extern const QString LIGHT_MODERN_STYLE; // light overrides of MODERN_STYLE
extern const QString GLASS_STYLE; // translucent gradients over the light sheets

} // namespace vexlo
