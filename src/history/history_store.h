#pragma once

#include "history/clip_item.h"
#include "history/history_database.h"
#include "history/row_snapshot.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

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
        std::function<double()> now;  // seconds since the epoch; the system clock when empty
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

    // Deletes the files of discarded image entries unless a remaining image uses the same path.
    void delete_unused_image_files(const ClipItems& discarded) const;

signals:
    // Emitted after every successful flush (tests and benchmarks wait for durability with it).
    void flushed();

private:
    void open_database();
    void schedule_flush(int delay_ms);
    void on_flush_timer();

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
};

}  // namespace vexlo
