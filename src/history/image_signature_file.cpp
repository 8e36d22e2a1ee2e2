#include "history/image_signature_file.h"

#include "history/image_files.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexlo {
namespace {

const QByteArray MAGIC = QByteArrayLiteral("vexlo image signatures 1\n");
constexpr quint32 MAX_RECORD_BYTES = 64 * 1024;

QByteArray encode(const SignatureRecord& record)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << record.first << bool(record.second);
    if (record.second) {
        const ImageSignature& s = *record.second;
        out << qint32(s.width) << qint32(s.height) << qint64(s.file_size) << quint64(s.difference_hash) << s.sample;
    }
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame.setVersion(QDataStream::Qt_6_0);
    frame << quint32(payload.size());
    frame.writeRawData(payload.constData(), int(payload.size()));
    frame << quint16(qChecksum(payload));
    return framed;
}

std::optional<SignatureRecord> decode(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    SignatureRecord record;
    bool present = false;
    in >> record.first >> present;
    if (in.status() != QDataStream::Ok || record.first.isEmpty())
        return std::nullopt;
    if (present) {
        ImageSignature s;
        qint32 width = 0, height = 0;
        qint64 file_size = 0;
        quint64 hash = 0;
        in >> width >> height >> file_size >> hash >> s.sample;
        if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || file_size < 0
            || s.sample.size() != SIGNATURE_SAMPLE_EDGE * SIGNATURE_SAMPLE_EDGE * 3)
            return std::nullopt;
        s.width = width;
        s.height = height;
        s.file_size = file_size;
        s.difference_hash = hash;
        record.second = std::move(s);
    }
    return record;
}

} // namespace

QList<SignatureRecord> read_signature_file(const QString& path, bool* damaged)
{
    QList<SignatureRecord> records;
    if (damaged)
        *damaged = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(MAGIC)) {
        if (damaged)
            *damaged = true;
        return records;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.skipRawData(int(MAGIC.size()));
    while (!in.atEnd()) {
        quint32 length = 0;
        in >> length;
        QByteArray payload;
        quint16 checksum = 0;
        bool framed = in.status() == QDataStream::Ok && length <= MAX_RECORD_BYTES;
        if (framed) {
            payload.resize(qsizetype(length));
            framed = in.readRawData(payload.data(), int(length)) == int(length);
        }
        if (framed) {
            in >> checksum;
            framed = in.status() == QDataStream::Ok && checksum == qChecksum(payload);
        }
        auto record = framed ? decode(payload) : std::nullopt;
        if (!record) {
            // A torn or damaged record: what follows cannot be framed reliably either.
            if (damaged)
                *damaged = true;
            break;
        }
        records.append(std::move(*record));
    }
    return records;
}

bool append_signature_file(const QString& path, const QList<SignatureRecord>& records)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() < MAGIC.size())
        return rewrite_signature_file(path, records);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    for (const SignatureRecord& record : records)
        bytes += encode(record);
    return file.write(bytes) == bytes.size();
}

bool rewrite_signature_file(const QString& path, const QList<SignatureRecord>& records)
{
    QByteArray bytes = MAGIC;
    for (const SignatureRecord& record : records)
        bytes += encode(record);
    return write_file_atomically(path, bytes);
}

} // namespace vexlo
