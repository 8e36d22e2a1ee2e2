#include "common/sha256.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace vexlo {

QByteArray sha256(QByteArrayView bytes)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &length,
            EVP_sha256(), nullptr)
            == 1
        && length == 32)
        return digest;
    // OpenSSL refusing (a FIPS configuration without the provider, say) must not change any digest.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString sha256_hex(QByteArrayView bytes)
{
    return QString::fromLatin1(sha256(bytes).toHex());
}

} // namespace vexlo
