#pragma once

#include "common/preference_values.h"

#include <QList>
#include <QString>

namespace vexlo {

struct ThemeName {
    Theme theme;
    QString label; // as the settings dialog shows it
};

// Dark (the default), light and glass, in the order the settings dialog lists them.
const QList<ThemeName>& theme_names();

// The application style sheet of a theme: the dark sheets, then the light ones for "light" and "glass",
// then the glass sheet for "glass".
QString app_style(Theme theme);

// Font family lists: the Windows fonts first, then the platform's own as fallback.
QStringList ui_font_families();
QStringList code_font_families();

} // namespace vexlo
