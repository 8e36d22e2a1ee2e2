#pragma once

#include "history/add_options.h"
#include "history/clip_item.h"
#include "history/history_database.h"
#include "history/image_signature.h"
#include "history/row_snapshot.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>
#include <tuple>

class QImage;

namespace vexlo {

// The whole history of one owner in memory, with its SQLite copy. Entries are changed through `update`
// (or the store's own operations), which lets a flush 180 ms later write exactly the rows touched since
// the last one. Callers may still change `items` or its entries directly and call `save`: the next flush
// then compares every entry with what the database holds.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    struct Options {
        int flush_delay_ms = 180;
        int retry_delay_ms = 1000;
        std::function<double()> now; // seconds since the epoch; the system clock when empty
    };

    explicit HistoryStore(const QString& owner = QStringLiteral("local"), QObject* parent = nullptr);
    HistoryStore(const QString& owner, Options options, QObject* parent = nullptr);
    ~HistoryStore() override;

    ClipItems items;
    quint64 revision = 0;
    QString owner;
    QString db_path;

    void load();
    // Records a change the store was not told about: the next flush compares every entry.
    void save();
    // Changes one entry of the list in place and saves; false (and `edit` not called) for an entry that
    // is not in the list any more.
    bool update(const ClipItemPtr& item, const std::function<void(ClipItem&)>& edit);
    // Writes pending changes now; false when the database could not be written (a retry is scheduled).
    bool flush_save();
    void close();
    void begin_batch();
    void end_batch();
    bool switch_owner(const QString& new_owner);
    // The entry's storage key, created on first use.
    QString storage_key_of(ClipItem& item);

    bool has_database() const { return _db.is_open(); }
    // The damaged database that was moved aside when the current owner's history was opened, or empty.
    const QString& set_aside_file() const { return _set_aside_file; }
    // False while the history cannot be written to disk; it is kept in memory meanwhile and the store
    // keeps trying. `saving_problem` says why, for the user.
    bool saving() const { return _saving_problem.isEmpty(); }
    const QString& saving_problem() const { return _saving_problem; }
    bool flush_scheduled() const { return _save_scheduled; }
    double now() const;
    // Rows upserted plus rows deleted by the last successful flush.
    int last_flush_writes() const { return _last_flush_writes; }

    // Adding entries: the new entry, or the existing one a duplicate re-copied or updated (see AddResult).
    AddResult add_text(const QString& text, const TextOptions& options = {});
    AddResult add_image(const QImage& image, const ImageOptions& options = {});
    AddResult add_image_bytes(const QByteArray& data, const ImageBytesOptions& options = {});
    AddResult add_attachment(const QString& original_name, const AttachmentOptions& options = {});
    // A server time stamp (ISO 8601; "Z" is UTC, no offset is local time) in epoch seconds; empty or
    // unreadable values give `fallback`, or now without one.
    double server_created_timestamp(const QString& value, std::optional<double> fallback = std::nullopt) const;

    // Removal. Favourites are spared except by `remove` and `remove_by_server_id`.
    void remove(const ClipItemPtr& item);
    bool remove_by_server_id(const QString& server_id);
    // `kind` limits the removal to one kind (a notice of an unknown kind removes nothing: do not call).
    bool remove_cloud_deleted(const QSet<QString>& ids, std::optional<ClipKind> kind = std::nullopt);
    void clear(ClipKind kind);
    void clear_text_group(bool code_only);
    int remove_expired(int hours);

    // Image identity. The signature is cached per file (path, size, modification time).
    using ImageQuality = std::tuple<int, qint64, qint64>; // (original, area, file size)
    std::optional<ImageSignature> image_signature(const QString& path);
    // Which of two images of the same picture survives (preferred) and which goes (discarded).
    std::pair<ClipItemPtr, ClipItemPtr> merge_image_items(const ClipItemPtr& current, const ClipItemPtr& incoming);
    int signature_cache_size() const { return _signature_cache.size(); }
    // How many image files this store has decoded to sign them (the costly part of a comparison).
    int signatures_decoded() const { return _signatures_decoded; }

signals:
    // The history changed: emitted with the new `revision` after every save outside a batch and after an
    // owner switch has loaded the other history.
    void changed(quint64 revision);
    // Emitted after every successful flush (tests and benchmarks wait for durability with it).
    void flushed();
    // Entries were deleted, cleared, expired or deleted on another device (not trimmed by the size
    // limit): the digests of their contents that no entry left in the list holds. Emitted before the
    // save, so that copies elsewhere (the upload queue) go in the same step.
    void entries_removed(const QStringList& digests);
    // A damaged database was renamed to `kept_path` and a new, empty one started.
    void database_set_aside(const QString& kept_path);
    // Writing the history stopped working (`saving()` false) or works again.
    void saving_changed(bool saving);

private:
    // Deletes the file of every candidate image unless an image entry still in the list has the same path.
    void _remove_orphan_images(const ClipItems& candidates) const;
    bool _images_visually_equal(const ClipItem& first, const ClipItem& second);
    ImageQuality _image_quality(const ClipItem& item);
    // The store's own changes: which rows the next flush writes or deletes.
    void _save_changes();
    void _touched(const ClipItemPtr& item);
    void _dropped(const QString& storage_key);
    void _dropped(const ClipItems& gone);
    bool _write_tracked_changes();
    bool _write_all_differences();

    void open_database();
    void set_saving(bool working);
    void schedule_flush(int delay_ms);
    void on_flush_timer();

    AddResult _insert(const ClipItemPtr& incoming);
    ClipItemPtr _find_existing(const ClipItemPtr& incoming);
    AddResult _merge_image_duplicate(const ClipItemPtr& incoming, const ClipItemPtr& existing, bool server_update);
    void _apply_size_limit();
    // Stores an image file unless a file of the same name and size exists, and remembers its signature;
    // false when the file could not be written.
    bool _store_image_file(
        const QString& path, const QByteArray& bytes, const std::optional<ImageSignature>& signature);
    // Folds image entries sharing a server id, remote file name or digest; returns the discarded ones.
    ClipItems _fold_duplicate_images(ClipItems& list);
    // Removes every entry `drop` selects, deletes image files no entry uses any more; returns the count.
    int _remove_where(const std::function<bool(const ClipItem&)>& drop);
    void _announce_removed(const ClipItems& removed);

    Options _options;
    HistoryDatabase _db;
    RowSnapshot _snapshot;
    int _batch_depth = 0;
    bool _save_pending = false;
    bool _save_scheduled = false;
    bool _save_dirty = false;
    // Since the last flush: entries touched by the store's own operations (storage key → entry), keys
    // of entries it removed, and whether anything changed behind its back (`save`), which needs a
    // comparison of every entry.
    QHash<QString, ClipItemPtr> _touched_entries;
    QSet<QString> _dropped_keys;
    bool _compare_everything = false;
    bool _flush_failing = false; // warned once per run of failures
    bool _open_failing = false;
    QString _set_aside_file;
    QString _saving_problem;
    bool _allow_legacy_json = false;
    int _last_flush_writes = 0;
    QTimer _flush_timer;
    ImageSignatureCache _signature_cache;
    int _signatures_decoded = 0;
};

} // namespace vexlo
