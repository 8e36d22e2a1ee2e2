#include "cloud/one_shot_body.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace vexlo {

OneShotBody::OneShotBody(QObject* parent)
    : QIODevice(parent)
{
}

void OneShotBody::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    _pieces.append(Piece {bytes, nullptr, bytes.size()});
    _length += bytes.size();
}

void OneShotBody::append(QFile* file)
{
    file->setParent(this);
    const qint64 size = file->size();
    _pieces.append(Piece {QByteArray(), file, size});
    _length += size;
}

qint64 OneShotBody::bytesAvailable() const
{
    return (_length - _read) + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 max_size)
{
    qint64 total = 0;
    while (total < max_size && _current < _pieces.size()) {
        Piece& piece = _pieces[_current];
        qint64 got = 0;
        if (piece.file) {
            got = piece.file->read(data + total, std::min(max_size - total, piece.remaining));
            if (got < 0)
                return total > 0 ? total : -1; // a file that can no longer be read ends the body
            if (got == 0)
                piece.remaining = 0; // the file shrank: what is missing is never sent
        } else {
            got = std::min(max_size - total, qint64(piece.bytes.size()) - _offset);
            std::copy_n(piece.bytes.constData() + _offset, got, data + total);
            _offset += got;
        }
        piece.remaining -= got;
        total += got;
        _read += got;
        if (piece.remaining <= 0) {
            ++_current;
            _offset = 0;
        }
    }
    return total;
}

OneShotBody* multipart_upload_stream(
    QFile* file, const QString& file_name, const QList<QPair<QByteArray, QByteArray>>& fields)
{
    auto* body = new OneShotBody;
    const QByteArray boundary = "vexlo-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    body->content_type = "multipart/form-data; boundary=\"" + boundary + '"';
    // Written as raw UTF-8: the service reads non-ASCII names that way.
    body->append("--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + file_name.toUtf8()
        + "\"\r\n\r\n");
    body->append(file);
    QByteArray rest;
    for (const auto& [name, value] : fields)
        rest += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
    rest += "\r\n--" + boundary + "--\r\n";
    body->append(rest);
    body->open(QIODevice::ReadOnly);
    return body;
}

} // namespace vexlo
