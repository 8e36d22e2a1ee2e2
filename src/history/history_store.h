#pragma once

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

// The whole history of one owner in memory, with its SQLite copy. Callers change entries in `items`
// (or the list itself) and call `save`; a flush 180 ms later writes only the rows that differ from
// what the database holds.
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
    void save();
    // Writes pending changes now; false when the database could not be written (a retry is scheduled).
    bool flush_save();
    void close();
    void begin_batch();
    void end_batch();
    bool switch_owner(const QString& new_owner);
    QString _storage_key(ClipItem& item);

    bool has_database() const { return _db.is_open(); }
    bool flush_scheduled() const { return _save_scheduled; }
    double now() const;
    // Rows upserted plus rows deleted by the last successful flush.
    int last_flush_writes() const { return _last_flush_writes; }

    // Adding entries. Each returns true when a new entry was inserted (or an image merged into existing
    // ones turned into a "screenshot"), false for empty or undecodable input and for duplicates.
    // An absent `created` means now.
    bool add_text(const QString& text, const QString& source_device = {}, const QString& server_id = {},
        const QString& category = QStringLiteral("other"), bool is_favorite = false,
        const QString& favorite_hotkey = {}, const QString& rich_html = {},
        std::optional<double> created = std::nullopt);
    bool add_image(const QImage& image, const QString& source_device = {}, const QString& server_id = {},
        bool is_favorite = false, std::optional<double> created = std::nullopt,
        const QString& category = QStringLiteral("other"));
    bool add_image_bytes(const QByteArray& data, const QString& source_device = {}, const QString& server_id = {},
        const QString& remote_file_name = {}, bool is_thumbnail = false, bool is_favorite = false,
        std::optional<double> created = std::nullopt, const QString& original_name = {},
        const QString& category = QStringLiteral("other"));
    bool add_attachment(const QString& original_name, qint64 size_bytes = 0, const QString& source_device = {},
        const QString& server_id = {}, const QString& remote_file_name = {}, const QString& local_path = {},
        std::optional<double> created = std::nullopt, bool is_favorite = false, double favorite_created = 0);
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
    // Deletes the file of every candidate image unless an image entry still in the list has the same path.
    void _remove_orphan_images(const ClipItems& candidates) const;

    // Image identity. The signature is cached per file (path, size, modification time).
    using ImageQuality = std::tuple<int, qint64, qint64>; // (original, area, file size)
    std::optional<ImageSignature> _image_signature(const QString& path);
    bool _images_visually_equal(const ClipItem& first, const ClipItem& second);
    ImageQuality _image_quality(const ClipItem& item);
    // Which of two images of the same picture survives (preferred) and which goes (discarded).
    std::pair<ClipItemPtr, ClipItemPtr> _merge_image_items(const ClipItemPtr& current, const ClipItemPtr& incoming);
    int signature_cache_size() const { return _signature_cache.size(); }

signals:
    // Emitted after every successful flush (tests and benchmarks wait for durability with it).
    void flushed();

private:
    void open_database();
    void schedule_flush(int delay_ms);
    void on_flush_timer();

    bool _insert(const ClipItemPtr& incoming);
    ClipItemPtr _find_existing(const ClipItemPtr& incoming);
    bool _merge_image_duplicate(const ClipItemPtr& incoming, const ClipItemPtr& existing, bool server_update);
    void _apply_size_limit();
    // Stores an image file unless a file of the same name and size exists, and remembers its signature;
    // false when the file could not be written.
    bool _store_image_file(
        const QString& path, const QByteArray& bytes, const std::optional<ImageSignature>& signature);
    // Folds image entries sharing a server id, remote file name or digest; returns the discarded ones.
    ClipItems _fold_duplicate_images(ClipItems& list);
    // Removes every entry `drop` selects, deletes image files no entry uses any more; returns the count.
    int _remove_where(const std::function<bool(const ClipItem&)>& drop);

    Options _options;
    HistoryDatabase _db;
    RowSnapshot _snapshot;
    int _batch_depth = 0;
    bool _save_pending = false;
    bool _save_scheduled = false;
    bool _save_dirty = false;
    bool _allow_legacy_json = false;
    int _last_flush_writes = 0;
    QTimer _flush_timer;
    ImageSignatureCache _signature_cache;
};

} // namespace vexlo
