#include "platform/host_system.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace vexlo {

QString host_platform_name()
{
    return QStringLiteral("linux");
}

QByteArray host_identity()
{
    // The machine id stays the same for the life of the installation; the host name is the fallback.
    QByteArray identity;
    QFile machine_id(QStringLiteral("/etc/machine-id"));
    if (machine_id.open(QIODevice::ReadOnly))
        identity = machine_id.readAll().trimmed();
    if (identity.isEmpty())
        identity = QSysInfo::machineHostName().toUtf8();
    if (identity.isEmpty())
        identity = "linux";
    return identity;
}

QString default_user_data_base()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base;
}

Qt::CaseSensitivity file_name_case_sensitivity()
{
    return Qt::CaseSensitive;
}

bool sync_file_to_disk(QFile& file)
{
    if (!file.flush())
        return false;
    return ::fsync(file.handle()) == 0;
}

} // namespace vexlo
