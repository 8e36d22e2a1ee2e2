// Joins the Qt-free DPAPI backend to the program's byte types.

#include "platform/data_protection.h"
#include "win_dpapi.h"

namespace vexlo {
namespace {

win::Bytes to_bytes(const QByteArray& data)
{
    return win::Bytes(data.begin(), data.end());
}

QByteArray from_bytes(const win::Bytes& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

std::optional<QByteArray> finish(const win::Result<win::Bytes>& result, QString* error)
{
    if (!result.ok()) {
        if (error)
            *error = QStringLiteral("Windows error %1").arg(result.error);
        return std::nullopt;
    }
    return from_bytes(result.value);
}

} // namespace

std::optional<QByteArray> protect_secret(const QByteArray& data, QString* error)
{
    return finish(win::dpapi_protect(to_bytes(data)), error);
}

std::optional<QByteArray> unprotect_secret(const QByteArray& blob, QString* error)
{
    return finish(win::dpapi_unprotect(to_bytes(blob)), error);
}

} // namespace vexlo
