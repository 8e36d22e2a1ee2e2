#pragma once

#include "history/clip_item.h"

#include <QString>

namespace vexlo {

// The local file of an attachment entry, or an empty string: its content path, else a file of the files
// folder named after its original name, its remote name or its content's file name, each tried once and
// accepted only with exactly `size_bytes` bytes when that is known.
QString local_attachment_path(const ClipItem& item);

// The last path component of a name ("a/b/c.pdf" → "c.pdf"), for both kinds of slash.
QString file_name_part(const QString& name);

} // namespace vexlo
