#pragma once

#include "history/clip_item.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

namespace vexlo {

class ClipboardWriter;
class HistoryStore;
class Settings;

// The browser extension's PDF import in the running application: the PDF is copied into the file cache
// as files/browser-{digest}.pdf, added (or re-copied) as an attachment, offered for upload and put on the
// clipboard as a file, ready to be pasted.
class BrowserPdfImport : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Starts the upload of an attachment entry that has no server id yet.
        std::function<void(const ClipItemPtr& item)> start_attachment_upload;
        // The largest attachment the service takes; MAX_ATTACHMENT_SIZE when unset.
        std::function<qint64()> max_attachment_bytes;
        // Tells the user that a file too large for the service stays on this device.
        std::function<void(const ClipItemPtr& item)> show_local_attachment_warning;
    };

    BrowserPdfImport(HistoryStore& store, Settings& settings, ClipboardWriter& writer, QObject* parent = nullptr);

    Hooks hooks;

    // One request of the extension ({"action": "import_pdf", "path", "name"}); the reply object:
    // {"ok": true, "duplicate", "name", "local_path"} or {"ok": false, "error"}.
    QJsonObject import_browser_pdf(const QJsonObject& request);

signals:
    // The history changed: views show it again.
    void history_changed();
    // A tray balloon for the user (title, text, display time in milliseconds).
    void balloon_requested(const QString& title, const QString& text, int milliseconds);

private:
    HistoryStore& _store;
    Settings& _settings;
    ClipboardWriter& _writer;
};

} // namespace vexlo
