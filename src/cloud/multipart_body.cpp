#include "cloud/multipart_body.h"

#include <QFileInfo>

namespace vexlo {

QString upload_file_name(const QString& original_name, const QString& path)
{
    QString name = QFileInfo(original_name.isEmpty() ? path : original_name).fileName();
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name;
}

} // namespace vexlo
