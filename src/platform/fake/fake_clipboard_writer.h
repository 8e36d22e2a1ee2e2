#pragma once

#include "platform/clipboard_writer.h"

#include <QMimeData>

#include <vector>

namespace vexlo {

// Records what would have been written, without touching the system clipboard. The ignore state works
// as in the real writer, so a logic test can feed `consume_own_change()` as the capture would.
class FakeClipboardWriter : public ClipboardWriter {
public:
    struct Write {
        enum class Kind { mime, files } kind = Kind::mime;
        std::shared_ptr<QMimeData> mime; // kind mime: the record as written
        QStringList paths; // kind files: absolute paths
        QString text; // kind files: the text beside them
    };

    std::vector<Write> writes;
    // What the next writes report; false simulates a clipboard that cannot be opened.
    bool succeed = true;

    const Write& last() const { return writes.back(); }

protected:
    bool put_mime(std::unique_ptr<QMimeData> mime) override;
    bool put_files(const QStringList& absolute_paths, const QString& text) override;
};

} // namespace vexlo
