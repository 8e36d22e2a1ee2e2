#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace vexlo::test {

// A session token shaped like the service's (payload "." signature); the signature is not checked by
// the client, so such a token serves every test that does not talk to the real service.
inline QString fake_token(const QString& user, const QString& device, qint64 expires_at = 0)
{
    if (expires_at == 0)
        expires_at = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
    const QJsonObject payload {
        {QStringLiteral("u"), user}, {QStringLiteral("d"), device}, {QStringLiteral("exp"), expires_at}};
    const QByteArray head = QJsonDocument(payload)
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(head) + QStringLiteral(".c2lnbmF0dXJl");
}

} // namespace vexlo::test
