#include "image_fixtures.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

namespace vexlo::test {

QImage test_picture(int width, int height, int variant)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((variant * 67) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((variant * 67 + 150) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    // Shapes at positions relative to the size, so a scaled picture looks the same.
    const double w = width;
    const double h = height;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((variant * 97 + 40) % 360, 220, 250));
    painter.drawEllipse(QRectF(w * (0.1 + 0.05 * (variant % 5)), h * 0.15, w * 0.3, h * 0.45));
    painter.setBrush(QColor(20, 20, 30));
    painter.drawRect(QRectF(w * 0.55, h * (0.2 + 0.07 * (variant % 4)), w * 0.35, h * 0.2));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(QRectF(w * 0.6, h * 0.65, w * 0.3 - w * 0.02 * (variant % 7), h * 0.25));
    painter.setPen(QPen(QColor(255, 255, 255), std::max(1.0, w / 150)));
    for (int i = 0; i < 4; ++i)
        painter.drawLine(QPointF(w * 0.05, h * (0.7 + 0.06 * i)),
            QPointF(w * (0.45 - 0.05 * ((variant + i) % 3)), h * (0.7 + 0.06 * i)));
    painter.end();
    return image;
}

QByteArray encode_image(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QByteArray with_exif_orientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff;
    {
        QDataStream out(&tiff, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("II", 2);
        out << quint16(42) << quint32(8); // the first directory follows the header
        out << quint16(1); // one entry: Orientation, SHORT, count 1
        out << quint16(0x0112) << quint16(3) << quint32(1) << quint16(orientation) << quint16(0);
        out << quint32(0); // no further directory
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

} // namespace vexlo::test
