#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vexlo {

// Associated data of every clip encryption and decryption; every client of the service uses this value.
inline constexpr char CLIP_ENCRYPTION_LABEL[] = "vexlo:clip-text:v1";
inline constexpr int ACCOUNT_KEY_BYTES = 32;
inline const QString KEY_UNAVAILABLE_MESSAGE = QStringLiteral("Ключ шифрования недоступен");

// The account id ("u") of a session token as text, or nullopt when the token has none.
std::optional<QString> token_user_id(const QString& token);

// Path of the protected key file of the token's account; nullopt when the user id is missing or is not
// made of ASCII letters, digits and "-" (it becomes part of a file name).
std::optional<QString> account_key_path(const QString& token);

// The account key of the token's account, read from its key file; when the file is missing and `create`
// is set, a new random key is generated and stored. nullopt when no key is available.
std::optional<QByteArray> account_key(const QString& token, bool create = true);
std::optional<QString> encoded_account_key(const QString& token);
QString new_encoded_account_key();
QString encode_account_key(const QByteArray& key);
// The 32 key bytes of an encoded key (URL-safe Base64, padding optional); nullopt otherwise.
std::optional<QByteArray> decode_account_key(const QString& encoded);

// Stores a key received or generated elsewhere, replacing the account's key file. Invalid keys and tokens
// without a usable user id are ignored. Returns whether the file was written.
bool save_account_key(const QString& token, const QString& encoded_key);

// The three encrypted text fields of a text clip, or nullopt (KEY_UNAVAILABLE_MESSAGE) without a key.
std::optional<QJsonObject> encrypt_clip(const QString& token, const QString& text, const QString& html);
// Fills `text` and `html` of an encrypted clip record, or sets `decryption_error`; never creates a key.
QJsonObject& decrypt_clip(const QString& token, QJsonObject& event);

// The exact plaintext of an encrypted clip: compact JSON {"text":...,"html":...} in UTF-8.
QByteArray clip_plaintext(const QString& text, const QString& html);
// Keyed fingerprint of a text (lower-case hexadecimal HMAC-SHA256).
QString content_hash(const QByteArray& key, const QString& text, const QString& html);

// Constant-time equality for secrets of equal or unequal length.
bool secrets_equal(const QByteArray& a, const QByteArray& b);

} // namespace vexlo
