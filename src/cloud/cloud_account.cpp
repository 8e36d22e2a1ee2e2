// Account services: the limits record and the deposit of the account key with the service.
#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"

#include "settings/settings.h"

#include <QNetworkReply>

#include <algorithm>

namespace vexlo {

namespace {

qint64 limit_of(const QJsonObject& record, const char* name, qint64 fallback)
{
    const QJsonValue value = record.value(QLatin1String(name));
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return fallback;
    return qint64(std::clamp(d, 1.0, 9.0e15));
}

}  // namespace

void CloudSync::fetch_limits()
{
    if (settings.cloud_token.isEmpty())
        return;
    const QString token = settings.cloud_token;
    _send("GET", QStringLiteral("/v1/account/limits"), QByteArray(), true,
          [this, token](QNetworkReply*, const CloudReply& result) {
              if (result.status != 200 || !result.json_ok || !result.json.isObject() || !secrets_equal(settings.cloud_token.toUtf8(), token.toUtf8()))
                  return;
              const QJsonObject record = result.object();
              max_attachment_bytes = limit_of(record, "max_attachment_bytes", 104857600);
              max_image_bytes = limit_of(record, "max_image_bytes", 10485760);
              const QString key = record_text(record, "encryption_key");
              if (!key.isEmpty())
                  save_account_key(token, key);
              else
                  sync_encryption_key();
              emit limits_received(record);
          });
}

void CloudSync::sync_encryption_key()
{
    const QString token = settings.cloud_token;
    if (token.isEmpty())
        return;
    const auto key = encoded_account_key(token);
    if (!key)
        return;
    _send_json("PATCH", QStringLiteral("/v1/account/encryption-key"), QJsonObject{{QStringLiteral("encryption_key"), *key}},
               true, [token, sent = *key](QNetworkReply*, const CloudReply& result) {
                   if (result.status != 200)
                       return;
                   const QString stored = record_text(result.object(), "encryption_key");
                   save_account_key(token, stored.isEmpty() ? sent : stored);
               });
}

}  // namespace vexlo
