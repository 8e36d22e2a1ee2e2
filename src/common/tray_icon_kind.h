#pragma once

namespace vexlo {

// The icon of a tray balloon.
enum class TrayIcon {
    information,
    warning,
};

} // namespace vexlo
