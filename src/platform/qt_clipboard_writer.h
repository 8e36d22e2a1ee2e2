#pragma once

#include "platform/clipboard_writer.h"

#include <QPointer>

class QClipboard;

namespace vexlo {

// Writes through Qt's clipboard; a file list is the URL list with the desktop's own file-list formats
// beside it (clipboard_files.h). The base of the X11 and Windows writers.
class QtClipboardWriter : public ClipboardWriter {
public:
    explicit QtClipboardWriter(QClipboard* clipboard, QObject* parent = nullptr);

protected:
    bool put_mime(std::unique_ptr<QMimeData> mime) override;
    bool put_files(const QStringList& absolute_paths, const QString& text) override;

    QPointer<QClipboard> _clipboard;
};

} // namespace vexlo
