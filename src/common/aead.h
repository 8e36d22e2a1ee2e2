#pragma once

#include <QByteArray>

#include <optional>

namespace vexlo {

// AES-256-GCM through OpenSSL. `seal` returns the ciphertext followed by the 16-byte tag; `open` expects
// that layout and fails (nullopt) when the key, nonce, associated data or any byte does not match.
constexpr int AEAD_KEY_BYTES = 32;
constexpr int AEAD_NONCE_BYTES = 12;
constexpr int AEAD_TAG_BYTES = 16;

std::optional<QByteArray> aes256gcm_seal(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext, const QByteArray& associated_data);
std::optional<QByteArray> aes256gcm_open(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& associated_data);

// Bytes from the operating system's cryptographically secure source; empty on failure.
QByteArray secure_random_bytes(int count);

} // namespace vexlo
