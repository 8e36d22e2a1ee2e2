#include "history/history_database.h"

#include <QDir>
#include <QFileInfo>

namespace vexlo {
namespace {

const char* const PRAGMAS[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA temp_store=MEMORY",
    "PRAGMA busy_timeout=2000",
};

const char* const SCHEMA = "CREATE TABLE IF NOT EXISTS clips ("
                           "storage_key TEXT PRIMARY KEY, "
                           "kind TEXT NOT NULL, "
                           "content TEXT NOT NULL, "
                           "created REAL NOT NULL, "
                           "digest TEXT NOT NULL, "
                           "source_device TEXT NOT NULL DEFAULT '', "
                           "server_id TEXT NOT NULL DEFAULT '', "
                           "category TEXT NOT NULL DEFAULT 'other', "
                           "is_favorite INTEGER NOT NULL DEFAULT 0, "
                           "favorite_hotkey TEXT NOT NULL DEFAULT '', "
                           "rich_html TEXT NOT NULL DEFAULT '', "
                           "remote_file_name TEXT NOT NULL DEFAULT '', "
                           "is_thumbnail INTEGER NOT NULL DEFAULT 0, "
                           "favorite_created REAL NOT NULL DEFAULT 0, "
                           "original_name TEXT NOT NULL DEFAULT '', "
                           "size_bytes INTEGER NOT NULL DEFAULT 0);"
                           "CREATE INDEX IF NOT EXISTS clips_created_idx ON clips(created DESC);"
                           "CREATE INDEX IF NOT EXISTS clips_kind_created_idx ON clips(kind, created DESC);"
                           "CREATE INDEX IF NOT EXISTS clips_category_idx ON clips(category);"
                           "CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

const char* const LOAD_SQL = "SELECT storage_key, kind, content, created, digest, source_device, server_id, category, "
                             "is_favorite, favorite_hotkey, rich_html, remote_file_name, is_thumbnail, "
                             "favorite_created, original_name, size_bytes FROM clips ORDER BY created DESC, rowid DESC";

const char* const UPSERT_SQL
    = "INSERT INTO clips(storage_key, kind, content, created, digest, source_device, server_id, category, "
      "is_favorite, favorite_hotkey, rich_html, remote_file_name, is_thumbnail, favorite_created, original_name, "
      "size_bytes) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(storage_key) DO UPDATE SET kind=excluded.kind, content=excluded.content, "
      "created=excluded.created, digest=excluded.digest, source_device=excluded.source_device, "
      "server_id=excluded.server_id, category=excluded.category, is_favorite=excluded.is_favorite, "
      "favorite_hotkey=excluded.favorite_hotkey, rich_html=excluded.rich_html, "
      "remote_file_name=excluded.remote_file_name, is_thumbnail=excluded.is_thumbnail, "
      "favorite_created=excluded.favorite_created, original_name=excluded.original_name, "
      "size_bytes=excluded.size_bytes";

constexpr int DELETE_GROUP = 500;

void bind_columns(sql::Statement& statement, const QString& key, const ClipColumns& c)
{
    statement.bind(1, key);
    statement.bind(2, clip_kind_name(c.kind));
    statement.bind(3, c.content);
    statement.bind(4, c.created);
    statement.bind(5, c.digest);
    statement.bind(6, c.source_device);
    statement.bind(7, c.server_id);
    statement.bind(8, c.category);
    statement.bind(9, c.is_favorite);
    statement.bind(10, c.favorite_hotkey);
    statement.bind(11, c.rich_html);
    statement.bind(12, c.remote_file_name);
    statement.bind(13, c.is_thumbnail);
    statement.bind(14, c.favorite_created);
    statement.bind(15, c.original_name);
    statement.bind(16, c.size_bytes);
}

// Nothing for a row of a kind this version does not know: it stays in the file untouched.
std::optional<ClipColumns> read_columns(const sql::Statement& s)
{
    const auto kind = parse_clip_kind(s.text(1));
    if (!kind)
        return std::nullopt;
    return ClipColumns {*kind, s.text(2), s.real(3), s.text(4), s.text(5), s.text(6), s.text(7), int(s.integer(8) != 0),
        s.text(9), s.text(10), s.text(11), int(s.integer(12) != 0), s.real(13), s.text(14), s.integer(15)};
}

} // namespace

HistoryDatabase::OpenResult HistoryDatabase::open(const QString& path)
{
    close();
    _path = path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = _db.open(path);
    for (const char* pragma : PRAGMAS) {
        if (code != SQLITE_OK)
            break;
        code = _db.exec(pragma);
    }
    if (code == SQLITE_OK)
        code = _db.exec(SCHEMA);
    if (code == SQLITE_OK) {
        // Replaces the automatic checkpoint after commits (see checkpoint_due).
        _wal_pages = 0;
        sqlite3_wal_hook(
            _db.handle(),
            [](void* self, sqlite3*, const char*, int pages) {
                static_cast<HistoryDatabase*>(self)->_wal_pages = pages;
                return SQLITE_OK;
            },
            this);
        _upsert = sql::Statement(_db.handle(), UPSERT_SQL);
        if (!_upsert.valid())
            code = SQLITE_ERROR;
    }
    if (code == SQLITE_OK)
        return OpenResult::ok;
    close();
    return sql::is_damaged_database_error(code) ? OpenResult::damaged : OpenResult::unavailable;
}

void HistoryDatabase::close()
{
    _checkpointer.waitForDone();
    _upsert = sql::Statement();
    _db.close();
}

std::optional<HistoryDatabase::Contents> HistoryDatabase::load()
{
    if (!_db.is_open())
        return std::nullopt;
    Contents contents;
    sql::Statement rows(_db.handle(), LOAD_SQL);
    if (!rows.valid())
        return std::nullopt;
    int code;
    while ((code = rows.step()) == SQLITE_ROW) {
        if (auto columns = read_columns(rows))
            contents.rows.append({rows.text(0), std::move(*columns)});
        else
            ++contents.skipped_rows;
    }
    if (code != SQLITE_DONE)
        return std::nullopt;
    sql::Statement marker(_db.handle(), "SELECT 1 FROM metadata WHERE key='legacy_json_migrated'");
    code = marker.step();
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        return std::nullopt;
    contents.marker = code == SQLITE_ROW;
    return contents;
}

bool HistoryDatabase::write_marker(qint64 unix_seconds)
{
    sql::Statement insert(_db.handle(), "INSERT OR REPLACE INTO metadata(key, value) VALUES(?, ?)");
    if (!insert.valid())
        return false;
    insert.bind(1, QStringLiteral("legacy_json_migrated"));
    insert.bind(2, QString::number(unix_seconds));
    return insert.step() == SQLITE_DONE;
}

bool HistoryDatabase::write_changes(const QList<std::pair<QString, ClipColumns>>& changed, const QStringList& removed)
{
    if (!_db.is_open() || !_upsert.valid())
        return false;
    if (_db.exec("BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    bool ok = true;
    // Rows come newest first; new ones are inserted oldest first, so that their row ids follow the order
    // of the history and entries of the same time load in the order they had.
    for (auto row = changed.crbegin(); row != changed.crend(); ++row) {
        const auto& [key, columns] = *row;
        bind_columns(_upsert, key, columns);
        ok = _upsert.step() == SQLITE_DONE;
        _upsert.reset();
        if (!ok)
            break;
    }
    for (qsizetype start = 0; ok && start < removed.size(); start += DELETE_GROUP) {
        const qsizetype count = qMin<qsizetype>(DELETE_GROUP, removed.size() - start);
        QByteArray sql = "DELETE FROM clips WHERE storage_key IN (";
        for (qsizetype i = 0; i < count; ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        sql::Statement erase(_db.handle(), sql.constData());
        ok = erase.valid();
        for (qsizetype i = 0; ok && i < count; ++i)
            erase.bind(int(i + 1), removed.at(start + i));
        ok = ok && erase.step() == SQLITE_DONE;
    }
    if (ok && _db.exec("COMMIT") == SQLITE_OK)
        return true;
    _db.exec("ROLLBACK");
    return false;
}

void HistoryDatabase::checkpoint_in_background()
{
    _wal_pages = 0; // counted again from the next commit on
    if (!_db.is_open() || _checkpoint_queued.exchange(true))
        return;
    _checkpointer.start([this, path = _path] {
        _checkpoint_queued = false;
        sql::Database connection;
        if (connection.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            return;
        // A fresh connection learns that the file keeps a write-ahead log when it first reads.
        if (connection.exec("SELECT 1 FROM sqlite_master LIMIT 1") != SQLITE_OK)
            return;
        // Passive: neither the writer nor a reader is waited for; what a reader still needs is copied
        // the next time.
        sqlite3_wal_checkpoint_v2(connection.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    });
}

bool HistoryDatabase::backup(const QString& source, const QString& target)
{
    QString uri_path = QDir::fromNativeSeparators(QFileInfo(source).absoluteFilePath());
    uri_path.replace(QLatin1Char('%'), QStringLiteral("%25"));
    uri_path.replace(QLatin1Char('?'), QStringLiteral("%3f"));
    uri_path.replace(QLatin1Char('#'), QStringLiteral("%23"));
    sql::Database from;
    sql::Database to;
    if (from.open(QStringLiteral("file:") + uri_path + QStringLiteral("?mode=ro"), SQLITE_OPEN_READONLY) != SQLITE_OK)
        return false;
    if (to.open(target) != SQLITE_OK)
        return false;
    sqlite3_backup* copy = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!copy)
        return false;
    const int step = sqlite3_backup_step(copy, -1);
    const int finish = sqlite3_backup_finish(copy);
    return step == SQLITE_DONE && finish == SQLITE_OK;
}

} // namespace vexlo
