#include "settings/owner_key.h"

#include "common/base64.h"

#include <QJsonDocument>

namespace vexlo {

std::optional<QJsonObject> token_payload(const QString& token)
{
    const auto bytes = decode_url_safe_base64(token.section(QLatin1Char('.'), 0, 0));
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString account_owner_key(const QString& token)
{
    const QString local = QStringLiteral("local");
    if (token.isEmpty())
        return local;
    const auto payload = token_payload(token);
    if (!payload)
        return local;
    const QJsonValue u = payload->value(QLatin1String("u"));
    QString id;
    if (u.isString())
        id = u.toString();
    else if (u.isDouble())
        id = QString::number(u.toDouble(), 'g', 17);
    QString owner;
    for (const QChar c : id.toLower()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || c == QLatin1Char('-'))
            owner.append(c);
    }
    return owner.isEmpty() ? local : owner;
}

} // namespace vexlo
