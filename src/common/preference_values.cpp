#include "common/preference_values.h"

namespace vexlo {
namespace {

template<typename Enum, std::size_t N>
std::optional<Enum> parse_name(QStringView name, const Enum (&values)[N], QString (*name_of)(Enum))
{
    for (Enum value : values) {
        if (name == name_of(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

QString theme_name(Theme theme)
{
    switch (theme) {
    case Theme::dark:
        return QStringLiteral("dark");
    case Theme::glass:
        return QStringLiteral("glass");
    case Theme::light:
        return QStringLiteral("light");
    }
    return QStringLiteral("dark");
}

std::optional<Theme> parse_theme(QStringView name)
{
    static constexpr Theme values[] = {Theme::dark, Theme::glass, Theme::light};
    return parse_name(name, values, theme_name);
}

QString view_mode_name(ViewMode mode)
{
    return mode == ViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

std::optional<ViewMode> parse_view_mode(QStringView name)
{
    static constexpr ViewMode values[] = {ViewMode::grid, ViewMode::list};
    return parse_name(name, values, view_mode_name);
}

QString quick_menu_trigger_name(QuickMenuTrigger trigger)
{
    switch (trigger) {
    case QuickMenuTrigger::hotkey:
        return QStringLiteral("hotkey");
    case QuickMenuTrigger::double_alt:
        return QStringLiteral("double_alt");
    case QuickMenuTrigger::double_ctrl:
        return QStringLiteral("double_ctrl");
    case QuickMenuTrigger::double_shift:
        return QStringLiteral("double_shift");
    }
    return QStringLiteral("double_ctrl");
}

std::optional<QuickMenuTrigger> parse_quick_menu_trigger(QStringView name)
{
    static constexpr QuickMenuTrigger values[] = {QuickMenuTrigger::hotkey, QuickMenuTrigger::double_alt,
        QuickMenuTrigger::double_ctrl, QuickMenuTrigger::double_shift};
    return parse_name(name, values, quick_menu_trigger_name);
}

} // namespace vexlo
