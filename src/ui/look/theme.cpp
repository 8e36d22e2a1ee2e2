#include "ui/look/theme.h"

namespace vexlo {
namespace {

struct Palette {
    const char* window;
    const char* panel;
    const char* text;
    const char* muted;
    const char* border;
    const char* accent;
};

Palette palette_of(const QString& theme)
{
    if (theme == QLatin1String("light"))
        return {"#F4F5FA", "#FFFFFF", "#1F2233", "#6B7088", "#DADDEA", "#6C4CFF"};
    if (theme == QLatin1String("glass"))
        return {"rgba(24, 32, 44, 200)", "rgba(38, 50, 66, 215)", "#F1F5FA", "#A9B6C6", "rgba(255, 255, 255, 40)",
                "#7C8CFF"};
    return {"#15161E", "#1D1F2A", "#ECEDF5", "#8E91A8", "#2C2F40", "#6C4CFF"};
}

}  // namespace

QString app_style(const QString& theme)
{
    const Palette p = palette_of(theme);
    return QStringLiteral(
               "QWidget { color: %3; font-size: 13px; }"
               "QToolTip { background: %1; color: %3; border: 1px solid %5; }"
               "#shell, #dialogPanel { background: %2; border: 1px solid %5; border-radius: 16px; }"
               "#dialogTitle { font-size: 15px; font-weight: 600; }"
               "#dialogText, #muted { color: %3; }"
               "#windowButton { background: transparent; border: none; color: %4; font-size: 18px; }"
               "#windowButton:hover { color: %3; }"
               "#dialogPrimaryButton { background: %6; color: white; border: none; border-radius: 10px;"
               " padding: 8px 18px; font-weight: 600; }"
               "#dialogSecondaryButton { background: transparent; color: %3; border: 1px solid %5;"
               " border-radius: 10px; padding: 8px 18px; }"
               "QMenu { background: %2; border: 1px solid %5; border-radius: 10px; padding: 6px; }"
               "QMenu::item { padding: 7px 18px; border-radius: 6px; }"
               "QMenu::item:selected { background: %6; color: white; }")
        .arg(QLatin1String(p.window), QLatin1String(p.panel), QLatin1String(p.text), QLatin1String(p.muted),
             QLatin1String(p.border), QLatin1String(p.accent));
}

}  // namespace vexlo
