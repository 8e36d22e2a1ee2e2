#pragma once

#include <QString>

namespace vexlo {

// The application style sheet of a theme ("dark", "light" or "glass"; anything else is "dark").
QString app_style(const QString& theme);

}  // namespace vexlo
