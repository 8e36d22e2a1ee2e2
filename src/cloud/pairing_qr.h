#pragma once

#include <QByteArray>
#include <QString>

namespace vexlo {

// "vexlo://pair/{pair_token}?key={key}": what a phone scans to join the account.
QString pairing_code(const QString& pair_token, const QString& encoded_key);

// The text as a QR code (error correction M, byte mode) in a PNG image: black modules on white with a
// quiet zone of 4 modules, `module_pixels` pixels per module. Empty when the text cannot be encoded.
QByteArray qr_png(const QString& text, int module_pixels = 8);

} // namespace vexlo
