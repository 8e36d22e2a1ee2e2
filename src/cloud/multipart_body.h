#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vexlo {

// The name sent in the `filename` parameter of an upload: the last path component of `original_name`
// when given, else of `path`, without double quotes (and without line breaks, which would end the
// header early).
QString upload_file_name(const QString& original_name, const QString& path);

} // namespace vexlo
