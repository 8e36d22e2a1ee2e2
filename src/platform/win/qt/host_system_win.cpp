#include "platform/host_system.h"
#include "win_file_sync.h"

#include <QDir>
#include <QFile>

namespace vexlo {

QString host_platform_name()
{
    return QStringLiteral("windows");
}

QByteArray host_identity()
{
    QByteArray identity = qEnvironmentVariable("COMPUTERNAME").toUtf8();
    if (identity.isEmpty())
        identity = "windows";
    return identity;
}

QString default_user_data_base()
{
    return QDir::homePath();
}

Qt::CaseSensitivity file_name_case_sensitivity()
{
    return Qt::CaseInsensitive;
}

bool sync_file_to_disk(QFile& file)
{
    if (!file.flush())
        return false;
    return win::commit_file(file.handle());
}

} // namespace vexlo
