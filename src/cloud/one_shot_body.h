#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>

class QFile;

namespace vexlo {

// A request body that can be read exactly once. The network layer silently sends a request again when
// a kept-alive connection closes before the reply; for an upload that would store the clip twice without
// the client ever seeing the failure. Refusing to rewind makes such a loss end the request with an error,
// which the outbox then counts and retries by its own rules. Its pieces (bytes, or files streamed from
// disk as they are read) follow one another.
class OneShotBody : public QIODevice {
    Q_OBJECT

public:
    explicit OneShotBody(QObject* parent = nullptr);

    void append(const QByteArray& bytes);
    // The body takes ownership of `file` (opened for reading) and reads it piece by piece.
    void append(QFile* file);
    // The bytes of all pieces together.
    qint64 length() const { return _length; }
    // The Content-Type of the request, for example "multipart/form-data; boundary=...".
    QByteArray content_type;

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Piece {
        QByteArray bytes;
        QFile* file = nullptr;
        qint64 remaining = 0;
    };
    QList<Piece> _pieces;
    qsizetype _current = 0;
    qint64 _offset = 0; // inside the current bytes piece
    qint64 _length = 0;
    qint64 _read = 0;
};

// A multipart/form-data body: first the part "file" streaming `file` (opened for reading) from disk, then
// one text part per field, in the given order. Each part carries only its Content-Disposition header.
OneShotBody* multipart_upload_stream(
    QFile* file, const QString& file_name, const QList<QPair<QByteArray, QByteArray>>& fields);

} // namespace vexlo
