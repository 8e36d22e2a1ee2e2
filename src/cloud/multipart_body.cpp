#include "cloud/multipart_body.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

namespace vexlo {

QString upload_file_name(const QString& original_name, const QString& path)
{
    QString name = QFileInfo(original_name.isEmpty() ? path : original_name).fileName();
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name;
}

QHttpMultiPart* multipart_upload_body(
    QFile* file, const QString& file_name, const QList<QPair<QByteArray, QByteArray>>& fields)
{
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file_part;
    // Written as raw UTF-8: the service reads non-ASCII names that way.
    file_part.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" + file_name.toUtf8() + '"');
    file_part.setBodyDevice(file);
    file->setParent(body);
    body->append(file_part);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + '"');
        part.setBody(value);
        body->append(part);
    }
    return body;
}

} // namespace vexlo
