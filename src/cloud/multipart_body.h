#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QFile;
class QHttpMultiPart;

namespace vexlo {

// The name sent in the `filename` parameter of an upload: the last path component of `original_name`
// when given, else of `path`, without double quotes (and without line breaks, which would end the
// header early).
QString upload_file_name(const QString& original_name, const QString& path);

// A multipart/form-data body: first the part "file" streaming `file` (opened for reading) from disk,
// then one text part per field, in the given order. Each part carries only its Content-Disposition
// header. The body takes ownership of `file`; the file is read piece by piece while the body is sent.
QHttpMultiPart* multipart_upload_body(
    QFile* file, const QString& file_name, const QList<QPair<QByteArray, QByteArray>>& fields);

} // namespace vexlo
