#pragma once

#include "history/clip_item.h"
#include "history/sqlite.h"

#include <QStringList>

#include <optional>

namespace vexlo {

// The SQLite file of one owner's history: table `clips` (one row per entry, keyed by storage key) and
// table `metadata`.
class HistoryDatabase {
public:
    enum class OpenResult { ok, damaged, unavailable };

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

    // Copies `source` into a new database file `target` with SQLite's online backup, reading the source
    // through a read-only URI so that an open writer elsewhere is not disturbed.
    static bool backup(const QString& source, const QString& target);

private:
    sql::Database _db;
    sql::Statement _upsert;
};

} // namespace vexlo
