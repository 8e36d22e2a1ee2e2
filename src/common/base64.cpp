#include "common/base64.h"

namespace vexlo {

std::optional<QByteArray> decode_url_safe_base64(const QString& text)
{
    QByteArray data = text.toLatin1();
    if (text.size() != data.size())
        return std::nullopt;
    while (data.size() % 4 != 0)
        data.append('=');
    auto result
        = QByteArray::fromBase64Encoding(data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace vexlo
