// The protected form of secrets without a keyring: "fuzz:" before the clear bytes. Readers of stored
// tokens meet both readable and unreadable blobs this way, at full speed.
#include "platform/data_protection.h"

namespace vexlo {

std::optional<QByteArray> protect_secret(const QByteArray& data, QString*)
{
    return QByteArrayLiteral("fuzz:") + data;
}

std::optional<QByteArray> unprotect_secret(const QByteArray& blob, QString* error)
{
    if (blob.startsWith("fuzz:"))
        return blob.mid(5);
    if (error)
        *error = QStringLiteral("not protected here");
    return std::nullopt;
}

} // namespace vexlo
