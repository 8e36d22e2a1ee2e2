#include "cloud/pairing_qr.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <memory>

namespace vexlo {

namespace {
constexpr int QUIET_ZONE_MODULES = 4;
} // namespace

QString pairing_code(const QString& pair_token, const QString& encoded_key)
{
    return QStringLiteral("vexlo://pair/%1?key=%2").arg(pair_token, encoded_key);
}

QByteArray qr_png(const QString& text, int module_pixels)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0 || module_pixels < 1)
        return {};
    const int modules = code->width + 2 * QUIET_ZONE_MODULES;
    const int side = modules * module_pixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte tells whether the module is dark.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            const int left = (x + QUIET_ZONE_MODULES) * module_pixels;
            const int top = (y + QUIET_ZONE_MODULES) * module_pixels;
            for (int row = top; row < top + module_pixels; ++row) {
                uchar* line = image.scanLine(row);
                std::fill(line + left, line + left + module_pixels, uchar(0));
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace vexlo
