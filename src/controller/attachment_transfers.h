#pragma once

#include "controller/transfer_state.h"
#include "history/clip_item.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

class CloudSync;
class FileReveal;
class HistoryStore;
class Settings;

// Attachment transfers: local files come in as attachments and are uploaded, the cloud client's progress
// reports become transfer states (by transfer key, so every card of a file shows the same transfer), the
// final state stays visible for a moment, and a file is revealed in the file manager. Widget-free; the
// cards and the progress card of the "attachment" view paint what it reports.
class AttachmentTransfers : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Monotonic nanoseconds; the steady clock when unset.
        std::function<qint64()> monotonic_ns;
        // Runs `work` after `delay_ms` on the event loop; a single-shot timer when unset.
        std::function<void(int delay_ms, std::function<void()> work)> later;
    };

    AttachmentTransfers(
        HistoryStore& store, CloudSync& cloud, Settings& settings, FileReveal* reveal, QObject* parent = nullptr);

    Hooks hooks;

    // Adds one local file as an attachment and uploads it; false when nothing new was added.
    bool upload_attachment_path(const QString& path, const QString& original_name = QString());
    void start_attachment_upload(
        const ClipItemPtr& item, const QString& path, const QString& original_name = QString());
    // "{name}: больше {limit} — добавлен локально и не отправлялся на сервер".
    QString local_attachment_warning(const QString& file_name) const;

    // Progress of the cloud client, by the upload's identifier (its absolute path).
    void show_attachment_upload_progress(const QString& identifier, qint64 sent, qint64 total);
    void finish_attachment_upload(const QString& identifier, bool success);
    void show_attachment_download_progress(const QString& name, qint64 received, qint64 total);

    void update_attachment_transfer(const QString& transfer_key, const std::optional<TransferState>& state);
    void clear_attachment_transfer(const QString& transfer_key, qint64 token);
    std::optional<TransferState> transfer(const QString& transfer_key) const;
    const QHash<QString, TransferState>& transfers() const { return _attachment_transfers; }

    // Shows the attachment's local file in the file manager; false when it has none.
    bool show_attachment_in_explorer(const ClipItem& item);

signals:
    // The state of a transfer key changed or ended (`transfer` is then empty).
    void transfer_changed(const QString& transfer_key);
    void history_changed();
    // A file larger than the service's limit stays local ("Vexlo", warning, 5000 ms).
    void local_only_warning(const QString& message);
    void sound_requested(const QString& name);
    // The progress card of the "attachment" view: show it, or hide it when it still shows this transfer.
    void download_progress(const QString& action, const QString& name, qint64 done, qint64 total);
    void download_progress_finished(const QString& action, const QString& name);

private:
    qint64 _now_ns() const;
    double _now_seconds() const { return double(_now_ns()) / 1e9; }
    void _later(int delay_ms, std::function<void()> work);

    HistoryStore& _store;
    CloudSync& _cloud;
    Settings& _settings;
    FileReveal* _reveal = nullptr;
    QHash<QString, TransferState> _attachment_transfers;
    QHash<QString, QString> _upload_transfer_keys; // case-folded absolute path → transfer key
};

} // namespace vexlo
