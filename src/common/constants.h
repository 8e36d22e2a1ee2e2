#pragma once

#include <QString>

namespace vexlo {

// Program-wide constants.
inline const QString APP_NAME = QStringLiteral("Vexlo");
inline const QString APP_VERSION = QStringLiteral("1.4.50");
// Upper bound of history entries that are not favourites.
constexpr int MAX_ITEMS = 2000;
// Attachment size limit assumed until the cloud service reports its own.
constexpr qint64 MAX_ATTACHMENT_SIZE = 104857600;

} // namespace vexlo
