#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vexlo::test {

// A drawn picture with shapes, a gradient and text, so that its reduced forms carry real structure.
// Different `variant`s are different pictures.
QImage test_picture(int width, int height, int variant = 0);

// The encoded bytes of an image ("PNG", "JPEG", ...); `quality` as for QImageWriter.
QByteArray encode_image(const QImage& image, const char* format, int quality = -1);

// A JPEG with an Exif APP1 segment holding only the orientation tag (1..8), inserted after the SOI marker.
QByteArray with_exif_orientation(const QByteArray& jpeg, quint16 orientation);

// The image as the clipboard would deliver it after another program decoded `bytes`.
QImage decoded(const QByteArray& bytes);

} // namespace vexlo::test
