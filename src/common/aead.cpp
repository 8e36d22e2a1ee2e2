#include "common/aead.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace vexlo {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

bool valid_key_and_nonce(const QByteArray& key, const QByteArray& nonce)
{
    return key.size() == AEAD_KEY_BYTES && nonce.size() == AEAD_NONCE_BYTES;
}

} // namespace

std::optional<QByteArray> aes256gcm_seal(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext, const QByteArray& associated_data)
{
    if (!valid_key_and_nonce(key, nonce))
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    if (!associated_data.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(associated_data), int(associated_data.size())) != 1)
        return std::nullopt;
    QByteArray out(plaintext.size() + AEAD_TAG_BYTES, Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), target, &length, bytes(plaintext), int(plaintext.size())) != 1)
        return std::nullopt;
    written = plaintext.isEmpty() ? 0 : length;
    if (EVP_EncryptFinal_ex(ctx.get(), target + written, &length) != 1)
        return std::nullopt;
    written += length;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, AEAD_TAG_BYTES, target + written) != 1)
        return std::nullopt;
    out.resize(written + AEAD_TAG_BYTES);
    return out;
}

std::optional<QByteArray> aes256gcm_open(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& associated_data)
{
    if (!valid_key_and_nonce(key, nonce) || sealed.size() < AEAD_TAG_BYTES)
        return std::nullopt;
    const qsizetype cipher_size = sealed.size() - AEAD_TAG_BYTES;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    int length = 0;
    if (!associated_data.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(associated_data), int(associated_data.size())) != 1)
        return std::nullopt;
    QByteArray out(cipher_size, Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (cipher_size > 0) {
        if (EVP_DecryptUpdate(ctx.get(), target, &length, bytes(sealed), int(cipher_size)) != 1)
            return std::nullopt;
        written = length;
    }
    QByteArray tag = sealed.right(AEAD_TAG_BYTES);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, AEAD_TAG_BYTES, tag.data()) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), target + written, &length) != 1)
        return std::nullopt;
    out.resize(written + length);
    return out;
}

QByteArray secure_random_bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        return {};
    return out;
}

} // namespace vexlo
