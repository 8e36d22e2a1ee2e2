// Joins the Qt-free Run-key backend to the program's autostart interface.

#include "platform/autostart.h"
#include "win_run_registry.h"

#include <QDir>

namespace vexlo {
namespace {

const std::wstring VALUE_NAME = L"Vexlo";

} // namespace

QString executable_command()
{
    const QString path = QString::fromStdWString(win::current_executable_path());
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QStringLiteral("\" --background");
}

bool is_autostart_enabled()
{
    const auto value = win::read_run_value(VALUE_NAME);
    return value.ok() && !value.value.empty();
}

void set_autostart(bool enabled)
{
    // Registry failures leave the program without autostart; nothing to tell the user.
    if (enabled)
        win::write_run_value(VALUE_NAME, executable_command().toStdWString());
    else
        win::delete_run_value(VALUE_NAME);
}

} // namespace vexlo
