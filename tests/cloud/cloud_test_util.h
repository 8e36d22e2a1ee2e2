#pragma once

#include "cloud/cloud_transfers.h"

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

// Upload options as the suites use them: an outbox digest and, where a case needs them, more fields.
inline TextUpload text_upload(const QString& digest, const QString& html = QString(), bool favorite = false,
    std::optional<double> created_at = std::nullopt, const QString& category = QStringLiteral("other"))
{
    TextUpload options;
    options.html = html;
    options.queued_digest = digest;
    options.favorite = favorite;
    options.created_at = created_at;
    options.category = category;
    return options;
}

inline MediaUpload media_upload(const QString& digest, const QString& original_name = QString(),
    const QString& category = QStringLiteral("other"), bool favorite = false,
    std::optional<double> created_at = std::nullopt)
{
    MediaUpload options;
    options.queued_digest = digest;
    options.original_name = original_name;
    options.category = category;
    options.favorite = favorite;
    options.created_at = created_at;
    return options;
}

} // namespace vexlo::test
