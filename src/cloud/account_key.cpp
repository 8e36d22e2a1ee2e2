#include "cloud/account_key.h"

#include "common/aead.h"
#include "platform/data_protection.h"
#include "common/json_text.h"
#include "common/base64.h"
#include "common/file_replace.h"
#include "settings/owner_key.h"
#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QJsonDocument>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace vexlo {
namespace {

bool usable_in_file_name(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QByteArray label()
{
    return QByteArray(CLIP_ENCRYPTION_LABEL);
}

bool write_key_file(const QString& path, const QByteArray& key)
{
    const auto blob = protect_secret(key);
    if (!blob)
        return false;
    QDir().mkpath(data_dir());
    // A key file the disk could not hold must not take the place of the key that was there.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && write_and_commit(file, *blob);
}

std::optional<QByteArray> decode_standard_base64(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(
        value.toString().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace

std::optional<QString> token_user_id(const QString& token)
{
    const auto payload = token_payload(token);
    if (!payload || !payload->contains(QLatin1String("u")))
        return std::nullopt;
    const QJsonValue u = payload->value(QLatin1String("u"));
    if (u.isNull() || u.isUndefined() || u.isArray() || u.isObject())
        return std::nullopt;
    return json_value_text(u);
}

std::optional<QString> account_key_path(const QString& token)
{
    const auto id = token_user_id(token);
    if (!id || !usable_in_file_name(*id))
        return std::nullopt;
    return data_dir() + QStringLiteral("/key-%1.bin").arg(*id);
}

std::optional<QByteArray> account_key(const QString& token, bool create)
{
    const auto path = account_key_path(token);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto key = unprotect_secret(file.readAll());
        // A damaged file counts as missing and is left alone; a later save replaces it.
        if (!key || key->size() != ACCOUNT_KEY_BYTES)
            return std::nullopt;
        return key;
    }
    if (!create)
        return std::nullopt;
    const QByteArray key = secure_random_bytes(ACCOUNT_KEY_BYTES);
    if (key.size() != ACCOUNT_KEY_BYTES || !write_key_file(*path, key))
        return std::nullopt;
    return key;
}

QString encode_account_key(const QByteArray& key)
{
    return QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode_account_key(const QString& encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    const auto key = decode_url_safe_base64(encoded);
    if (!key || key->size() != ACCOUNT_KEY_BYTES)
        return std::nullopt;
    return key;
}

std::optional<QString> encoded_account_key(const QString& token)
{
    const auto key = account_key(token, true);
    if (!key)
        return std::nullopt;
    return encode_account_key(*key);
}

QString new_encoded_account_key()
{
    return encode_account_key(secure_random_bytes(ACCOUNT_KEY_BYTES));
}

bool save_account_key(const QString& token, const QString& encoded_key)
{
    const auto key = decode_account_key(encoded_key);
    const auto path = account_key_path(token);
    if (!key || !path)
        return false;
    // Every limits reply hands the key over again; the protected file is rewritten only when it differs.
    const auto current = account_key(token, false);
    if (current && secrets_equal(*current, *key))
        return true;
    return write_key_file(*path, *key);
}

QByteArray clip_plaintext(const QString& text, const QString& html)
{
    return (QStringLiteral("{\"text\":") + json_quote(text) + QStringLiteral(",\"html\":") + json_quote(html)
        + QLatin1Char('}'))
        .toUtf8();
}

QString content_hash(const QByteArray& key, const QString& text, const QString& html)
{
    QByteArray message("vexlo:text-hash:v1");
    message.append('\0');
    message.append(text.toUtf8());
    message.append('\0');
    message.append(html.toUtf8());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()),
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), digest, &length))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

std::optional<QJsonObject> encrypt_clip(const QString& token, const QString& text, const QString& html)
{
    const auto key = account_key(token, true);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = secure_random_bytes(AEAD_NONCE_BYTES);
    if (nonce.size() != AEAD_NONCE_BYTES)
        return std::nullopt;
    const auto sealed = aes256gcm_seal(*key, nonce, clip_plaintext(text, html), label());
    if (!sealed)
        return std::nullopt;
    QJsonObject fields;
    fields.insert(QLatin1String("encrypted_payload"), QString::fromLatin1(sealed->toBase64()));
    fields.insert(QLatin1String("encryption_nonce"), QString::fromLatin1(nonce.toBase64()));
    fields.insert(QLatin1String("encryption_version"), 1);
    return fields;
}

QJsonObject& decrypt_clip(const QString& token, QJsonObject& event)
{
    const QJsonValue payload_value = event.value(QLatin1String("encrypted_payload"));
    if (!payload_value.isString() || payload_value.toString().isEmpty())
        return event;
    const auto key = account_key(token, false);
    if (!key)
        return event;
    const auto nonce = decode_standard_base64(event.value(QLatin1String("encryption_nonce")));
    const auto sealed = decode_standard_base64(payload_value);
    std::optional<QByteArray> plain;
    if (nonce && sealed)
        plain = aes256gcm_open(*key, *nonce, *sealed, label());
    QJsonParseError error {};
    const QJsonDocument document = plain ? QJsonDocument::fromJson(*plain, &error) : QJsonDocument();
    if (!plain || error.error != QJsonParseError::NoError || !document.isObject()) {
        event.insert(QLatin1String("decryption_error"), true);
        return event;
    }
    const QJsonObject content = document.object();
    const auto text_of = [&content](const char* name) {
        const QJsonValue v = content.value(QLatin1String(name));
        return v.isUndefined() || v.isNull() ? QString() : json_value_text(v);
    };
    event.insert(QLatin1String("text"), text_of("text"));
    event.insert(QLatin1String("html"), text_of("html"));
    return event;
}

bool secrets_equal(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace vexlo
