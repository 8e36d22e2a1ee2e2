#pragma once

#include "history/clip_item.h"
#include "history/sqlite.h"

#include <QStringList>
#include <QThreadPool>

#include <atomic>

#include <optional>

namespace vexlo {

// The SQLite file of one owner's history: table `clips` (one row per entry, keyed by storage key) and
// table `metadata`.
class HistoryDatabase {
public:
    enum class OpenResult { ok, damaged, unavailable };

    HistoryDatabase() { _checkpointer.setMaxThreadCount(1); }

    struct Row {
        QString storage_key;
        ClipColumns columns;
    };
    struct Contents {
        QList<Row> rows; // newest first, ties by the most recent insertion first
        bool marker = false;
        int skipped_rows = 0; // rows of an unknown kind, left in the file as they are
    };

    // Connects (2 s busy timeout), applies the pragmas and creates the schema when missing.
    OpenResult open(const QString& path);
    void close();
    bool is_open() const { return _db.is_open(); }

    std::optional<Contents> load();
    bool write_marker(qint64 unix_seconds);
    // Upserts `changed` (newest first, written in reverse) and deletes `removed` (in statements of at most
    // 500 keys) in one transaction.
    bool write_changes(const QList<std::pair<QString, ClipColumns>>& changed, const QStringList& removed);

    // SQLite copies a grown write-ahead log back into the file right after the commit that grew it, on
    // the committing thread: for a long text's row that takes longer than the commit itself. Here the
    // copy is made on a worker with a connection of its own, which writers never wait for.
    bool checkpoint_due() const { return _wal_pages >= checkpoint_pages; }
    void checkpoint_in_background();

    // Copies `source` into a new database file `target` with SQLite's online backup, reading the source
    // through a read-only URI so that an open writer elsewhere is not disturbed.
    static bool backup(const QString& source, const QString& target);

private:
    static constexpr int checkpoint_pages = 1000; // SQLite's own threshold

    QString _path;
    sql::Database _db;
    sql::Statement _upsert;
    int _wal_pages = 0;
    std::atomic<bool> _checkpoint_queued = false;
    QThreadPool _checkpointer; // one thread, waited for before the connection closes (declared last)
};

} // namespace vexlo
