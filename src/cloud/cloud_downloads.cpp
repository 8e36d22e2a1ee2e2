// Downloads of stored files.
#include "cloud/cloud_sync.h"

#include <QNetworkReply>
#include <QUrl>

namespace vexlo {

void CloudSync::_download_file(const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    _send("GET", QStringLiteral("/v1/files/") + QString::fromLatin1(QUrl::toPercentEncoding(file_name)), QByteArray(),
          true, [this, file_name, source_device, event](QNetworkReply*, const CloudReply& result) {
              if (result.status == 200)
                  emit file_received(result.body, file_name, source_device, event);
          });
}

}  // namespace vexlo
