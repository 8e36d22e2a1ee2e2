#pragma once

// The choices among fixed values that the settings record holds. Their names appear only in
// settings.json; everywhere else they are these enums.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace vexlo {

enum class Theme : quint8 { dark, glass, light };
enum class ViewMode : quint8 { grid, list };
// What opens the quick-paste popup: its hotkey, or a double tap of a modifier.
enum class QuickMenuTrigger : quint8 { hotkey, double_alt, double_ctrl, double_shift };

inline size_t qHash(Theme value, size_t seed = 0) noexcept
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(ViewMode value, size_t seed = 0) noexcept
{
    return ::qHash(int(value), seed);
}

QString theme_name(Theme theme); // "dark", "glass", "light"
std::optional<Theme> parse_theme(QStringView name); // exact names only
QString view_mode_name(ViewMode mode); // "grid", "list"
std::optional<ViewMode> parse_view_mode(QStringView name);
QString quick_menu_trigger_name(QuickMenuTrigger trigger); // "hotkey", "double_alt", "double_ctrl", "double_shift"
std::optional<QuickMenuTrigger> parse_quick_menu_trigger(QStringView name);

} // namespace vexlo
