// Data protection on Linux: secrets are sealed with AES-256-GCM under a random per-user master key that
// lives in the freedesktop Secret Service (through QtKeychain). Blob layout: version byte, 12-byte nonce,
// ciphertext, 16-byte tag. Without a reachable Secret Service nothing can be protected or read back.

#include "common/aead.h"
#include "platform/data_protection.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace vexlo {
namespace {

constexpr char BLOB_VERSION = 1;
const QString KEYCHAIN_SERVICE = QStringLiteral("Vexlo");
const QString MASTER_KEY_NAME = QStringLiteral("data-protection-key");
const QByteArray ASSOCIATED_DATA = QByteArrayLiteral("Vexlo protected data v1");

// Runs a keychain job to completion; the jobs report through signals, so a local loop waits for them.
void run_job(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // the fallback would keep the key in a plain file
    job.start();
    loop.exec();
}

// The master key, read once per process (and created on first use).
std::optional<QByteArray> master_key(QString* error)
{
    static QByteArray cached;
    if (!cached.isEmpty())
        return cached;

    QKeychain::ReadPasswordJob read(KEYCHAIN_SERVICE);
    read.setKey(MASTER_KEY_NAME);
    run_job(read);
    if (read.error() == QKeychain::NoError && read.binaryData().size() == AEAD_KEY_BYTES) {
        cached = read.binaryData();
        return cached;
    }
    if (read.error() != QKeychain::NoError && read.error() != QKeychain::EntryNotFound) {
        if (error)
            *error = read.errorString();
        return std::nullopt;
    }

    const QByteArray fresh = secure_random_bytes(AEAD_KEY_BYTES);
    if (fresh.size() != AEAD_KEY_BYTES) {
        if (error)
            *error = QStringLiteral("no secure random source");
        return std::nullopt;
    }
    QKeychain::WritePasswordJob write(KEYCHAIN_SERVICE);
    write.setKey(MASTER_KEY_NAME);
    write.setBinaryData(fresh);
    run_job(write);
    if (write.error() != QKeychain::NoError) {
        if (error)
            *error = write.errorString();
        return std::nullopt;
    }
    cached = fresh;
    return cached;
}

void set_error(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
}

} // namespace

std::optional<QByteArray> protect_secret(const QByteArray& data, QString* error)
{
    const auto key = master_key(error);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = secure_random_bytes(AEAD_NONCE_BYTES);
    const auto sealed
        = nonce.size() == AEAD_NONCE_BYTES ? aes256gcm_seal(*key, nonce, data, ASSOCIATED_DATA) : std::nullopt;
    if (!sealed) {
        set_error(error, "encryption failed");
        return std::nullopt;
    }
    return QByteArray(1, BLOB_VERSION) + nonce + *sealed;
}

std::optional<QByteArray> unprotect_secret(const QByteArray& blob, QString* error)
{
    if (blob.size() < 1 + AEAD_NONCE_BYTES + AEAD_TAG_BYTES || blob.at(0) != BLOB_VERSION) {
        set_error(error, "not a protected blob of this program");
        return std::nullopt;
    }
    const auto key = master_key(error);
    if (!key)
        return std::nullopt;
    const auto opened
        = aes256gcm_open(*key, blob.mid(1, AEAD_NONCE_BYTES), blob.mid(1 + AEAD_NONCE_BYTES), ASSOCIATED_DATA);
    if (!opened)
        set_error(error, "the protected data was made for another user or is damaged");
    return opened;
}

} // namespace vexlo
