#include "cloud/cloud_reply.h"

#include "common/json_text.h"

#include <QNetworkReply>

namespace vexlo {

CloudReply CloudReply::read(QNetworkReply* reply)
{
    CloudReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.path = reply->url().path();
    if (reply->error() != QNetworkReply::NoError)
        out.network_error = reply->errorString();
    QJsonParseError error {};
    out.json = QJsonDocument::fromJson(out.body, &error);
    out.json_ok = error.error == QJsonParseError::NoError && !out.json.isNull();
    return out;
}

QJsonObject CloudReply::object() const
{
    return json_ok && json.isObject() ? json.object() : QJsonObject();
}

QJsonArray CloudReply::array() const
{
    return json_ok && json.isArray() ? json.array() : QJsonArray();
}

QString CloudReply::failure_text(const QString& fallback) const
{
    const QJsonValue detail = object().value(QLatin1String("detail"));
    if (detail.isString() && !detail.toString().isEmpty())
        return detail.toString();
    if (!network_error.isEmpty())
        return network_error;
    return fallback;
}

QString record_text(const QJsonObject& record, const char* name)
{
    const QJsonValue value = record.value(QLatin1String(name));
    if (value.isString())
        return value.toString();
    if (value.isBool() || value.isDouble())
        return json_value_text(value);
    return {};
}

} // namespace vexlo
