// Image files as they are read for their signature: headers, stored orientation, reduced decoding.
#include "fuzz_support.h"
#include "history/image_signature.h"

#include <QBuffer>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    QByteArray bytes = vexlo::fuzz::bytes_of(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Pictures that claim to be huge are refused by their header, not decoded.
    QImageReader::setAllocationLimit(64);
    (void)vexlo::sign_image(reader, qint64(size));
    return 0;
}
