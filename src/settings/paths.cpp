#include "settings/paths.h"

#include "common/constants.h"
#include "platform/host_system.h"

#include <QDir>
#include <QSysInfo>

namespace vexlo {
namespace {

QString in_data_dir(const QString& name)
{
    return data_dir() + QLatin1Char('/') + name;
}

bool is_local(const QString& owner)
{
    return owner.isEmpty() || owner == QLatin1String("local");
}

} // namespace

QString data_dir()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = default_user_data_base();
    return QDir::cleanPath(base) + QLatin1Char('/') + APP_NAME;
}

QString images_dir()
{
    return in_data_dir(QStringLiteral("images"));
}
QString files_dir()
{
    return in_data_dir(QStringLiteral("files"));
}
QString sounds_dir()
{
    return in_data_dir(QStringLiteral("sounds"));
}
QString history_file()
{
    return in_data_dir(QStringLiteral("history.json"));
}
QString history_db_file()
{
    return in_data_dir(QStringLiteral("history.sqlite3"));
}
QString settings_file()
{
    return in_data_dir(QStringLiteral("settings.json"));
}
QString outbox_file()
{
    return in_data_dir(QStringLiteral("outbox.json"));
}
QString owner_migration_file()
{
    return in_data_dir(QStringLiteral("history-owner-migration.json"));
}

QString owner_history_path(const QString& owner)
{
    return is_local(owner) ? history_db_file() : in_data_dir(QStringLiteral("history-%1.sqlite3").arg(owner));
}

QString owner_outbox_path(const QString& owner)
{
    return is_local(owner) ? outbox_file() : in_data_dir(QStringLiteral("outbox-%1.json").arg(owner));
}

QString default_device_name()
{
    QString name = qEnvironmentVariable("COMPUTERNAME").trimmed();
    if (name.isEmpty())
        name = QSysInfo::machineHostName().trimmed();
    return name.isEmpty() ? QStringLiteral("Windows PC") : name;
}

} // namespace vexlo
