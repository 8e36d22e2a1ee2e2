#include "history/history_store.h"

#include "common/logging.h"
#include "history/owner_adoption.h"
#include "settings/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace vexlo {
namespace {

QString normal_owner(const QString& owner)
{
    return owner.isEmpty() ? QStringLiteral("local") : owner;
}

// The image signatures of a history live beside its database.
QString signature_file_of(const QString& db_path)
{
    const QFileInfo info(db_path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-image-signatures.bin");
}

// Why the database cannot be written, as far as the file system tells.
QString write_problem(const QString& db_path)
{
    const QFileInfo file(db_path);
    const QFileInfo folder(file.absolutePath());
    const QString where = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.isDir())
        return QStringLiteral("папку данных %1 не удалось создать").arg(where);
    if (!folder.isWritable())
        return QStringLiteral("папка данных %1 закрыта для записи").arg(where);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл %1 доступен только для чтения").arg(file.fileName());
    const QStorageInfo disk(folder.absoluteFilePath());
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("на диске закончилось место");
    return QStringLiteral("файл %1 недоступен для записи").arg(file.fileName());
}

} // namespace

HistoryStore::HistoryStore(const QString& owner_key, QObject* parent)
    : HistoryStore(owner_key, Options(), parent)
{
}

HistoryStore::HistoryStore(const QString& owner_key, Options options, QObject* parent)
    : QObject(parent)
    , owner(normal_owner(owner_key))
    , db_path(owner_history_path(owner))
    , _options(std::move(options))
{
    _flush_timer.setSingleShot(true);
    connect(&_flush_timer, &QTimer::timeout, this, &HistoryStore::on_flush_timer);
    QDir().mkpath(images_dir());
    QDir().mkpath(files_dir());
    _allow_legacy_json = owner == QLatin1String("local");
    if (adopt_local_history(owner) == AdoptionResult::legacy_json)
        _allow_legacy_json = true;
    _signature_cache.attach_file(signature_file_of(db_path));
    open_database();
    load();
}

HistoryStore::~HistoryStore()
{
    close();
}

double HistoryStore::now() const
{
    return _options.now ? _options.now() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

void HistoryStore::open_database()
{
    // SQLite gives its -wal and -shm companions the database's permissions when it creates them: a file
    // that was read-only for a while leaves read-only companions behind that keep it unwritable after the
    // user made the database writable again. They follow the database's permissions once more.
    const QFileInfo database(db_path);
    if (database.isFile() && database.isWritable()) {
        for (const char* suffix : {"-wal", "-shm"}) {
            const QFileInfo companion(db_path + QLatin1String(suffix));
            if (companion.isFile() && !companion.isWritable())
                QFile::setPermissions(companion.filePath(), QFile::permissions(db_path));
        }
    }
    const auto result = _db.open(db_path);
    if (result == HistoryDatabase::OpenResult::unavailable && !_open_failing)
        qCWarning(log_history) << "the history database" << db_path << "cannot be opened now (busy or unreachable)";
    _open_failing = result == HistoryDatabase::OpenResult::unavailable;
    if (_open_failing)
        set_saving(false);
    if (result != HistoryDatabase::OpenResult::damaged)
        return; // opened, or busy/locked/unreachable: never move a healthy file aside for that
    const QFileInfo info(db_path);
    const QString broken = info.path() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral("-broken-%1.sqlite3").arg(qint64(now()));
    const bool moved = QFile::rename(db_path, broken);
    qCWarning(log_history) << "the history database" << db_path << "is damaged;"
                           << (moved ? "moved aside to" : "could not be moved aside to") << broken;
    if (moved) {
        _set_aside_file = broken;
        emit database_set_aside(broken);
    }
    if (_db.open(db_path) != HistoryDatabase::OpenResult::ok) {
        qCWarning(log_history) << "no history database: entries are kept in memory only for now";
        set_saving(false);
    }
}

void HistoryStore::set_saving(bool working)
{
    const QString problem = working ? QString() : write_problem(db_path);
    const bool changed = working != saving();
    _saving_problem = problem;
    if (changed)
        emit saving_changed(working);
}

QString HistoryStore::storage_key_of(ClipItem& item)
{
    if (item.storage_key.isEmpty())
        item.storage_key = new_storage_key();
    return item.storage_key;
}

void HistoryStore::save()
{
    _compare_everything = true;
    _save_changes();
}

void HistoryStore::_save_changes()
{
    if (_batch_depth > 0) {
        _save_pending = true;
        return;
    }
    ++revision;
    _save_dirty = true;
    if (!_save_scheduled)
        schedule_flush(_options.flush_delay_ms);
    emit changed(revision);
}

bool HistoryStore::update(const ClipItemPtr& item, const std::function<void(ClipItem&)>& edit)
{
    if (!item || !items.contains(item))
        return false;
    edit(*item);
    _touched(item);
    _save_changes();
    return true;
}

void HistoryStore::_touched(const ClipItemPtr& item)
{
    const QString key = storage_key_of(*item);
    _dropped_keys.remove(key);
    _touched_entries.insert(key, item);
}

void HistoryStore::_dropped(const QString& storage_key)
{
    if (storage_key.isEmpty())
        return;
    _touched_entries.remove(storage_key);
    _dropped_keys.insert(storage_key);
}

void HistoryStore::_dropped(const ClipItems& gone)
{
    for (const ClipItemPtr& item : gone)
        _dropped(item->storage_key);
}

void HistoryStore::schedule_flush(int delay_ms)
{
    _save_scheduled = true;
    _flush_timer.start(delay_ms);
}

void HistoryStore::on_flush_timer()
{
    flush_save();
}

bool HistoryStore::flush_save()
{
    if (!_save_dirty) {
        _save_scheduled = false;
        _flush_timer.stop();
        return true;
    }
    if (!_db.is_open()) {
        open_database();
        // Whatever happened while there was no database is compared in full.
        _compare_everything = true;
    }

    const bool written = _db.is_open() && (_compare_everything ? _write_all_differences() : _write_tracked_changes());
    if (!written) {
        // The in-memory history stays authoritative; try again a second later.
        if (!_flush_failing)
            qCWarning(log_history) << "the history could not be written to" << db_path << "- retrying";
        _flush_failing = true;
        // A connection SQLite opened read-only stays so: the retry reconnects to see a writable file.
        _db.close();
        set_saving(false);
        schedule_flush(_options.retry_delay_ms);
        return false;
    }
    if (_flush_failing)
        qCInfo(log_history) << "the history is written again";
    _flush_failing = false;
    set_saving(true);
    _touched_entries.clear();
    _dropped_keys.clear();
    _compare_everything = false;
    _save_dirty = false;
    _save_scheduled = false;
    _flush_timer.stop();
    // A signature that could not be kept is only made again after a restart.
    _signature_cache.persist();
    if (_db.checkpoint_due())
        _db.checkpoint_in_background();
    emit flushed();
    return true;
}

bool HistoryStore::_write_all_differences()
{
    for (const ClipItemPtr& item : std::as_const(items)) {
        if (item->storage_key.isEmpty())
            storage_key_of(*item);
    }
    RowSnapshot::Diff diff = _snapshot.diff(items);
    if (!_db.write_changes(diff.changed, diff.removed))
        return false;
    _last_flush_writes = int(diff.changed.size() + diff.removed.size());
    _snapshot.apply(std::move(diff));
    return true;
}

bool HistoryStore::_write_tracked_changes()
{
    QList<std::pair<QString, ClipColumns>> rows;
    QSet<const ClipItem*> fresh;
    for (auto it = _touched_entries.cbegin(); it != _touched_entries.cend(); ++it) {
        const ClipItem& item = *it.value();
        const ClipColumns* stored = _snapshot.find(it.key());
        if (!stored)
            fresh.insert(&item);
        else if (!stored->matches(item))
            rows.append({it.key(), ClipColumns::of(item)});
    }
    // New rows in list order, newest first, like the rows of a full comparison.
    if (!fresh.isEmpty()) {
        for (const ClipItemPtr& item : std::as_const(items)) {
            if (fresh.contains(item.get()))
                rows.append({item->storage_key, ClipColumns::of(*item)});
        }
    }
    QStringList removed;
    for (const QString& key : std::as_const(_dropped_keys)) {
        if (_snapshot.find(key))
            removed.append(key);
    }
#ifndef NDEBUG
    // The tracked changes must be exactly what a full comparison finds.
    {
        const RowSnapshot::Diff full = _snapshot.diff(items);
        QSet<QString> expected(full.removed.begin(), full.removed.end());
        for (const auto& [key, columns] : full.changed)
            expected.insert(key);
        QSet<QString> tracked(removed.begin(), removed.end());
        for (const auto& [key, columns] : rows)
            tracked.insert(key);
        Q_ASSERT_X(tracked == expected, "HistoryStore", "an entry changed without `update` or `save`");
    }
#endif
    if (rows.isEmpty() && removed.isEmpty()) {
        _last_flush_writes = 0;
        return true;
    }
    if (!_db.write_changes(rows, removed))
        return false;
    _last_flush_writes = int(rows.size() + removed.size());
    _snapshot.apply_rows(rows, removed);
    return true;
}

void HistoryStore::close()
{
    flush_save();
    _signature_cache.persist();
    _flush_timer.stop();
    _save_scheduled = false;
    _db.close();
}

void HistoryStore::begin_batch()
{
    ++_batch_depth;
}

void HistoryStore::end_batch()
{
    if (_batch_depth == 0)
        return;
    if (--_batch_depth == 0 && _save_pending) {
        _save_pending = false;
        _save_changes();
    }
}

bool HistoryStore::switch_owner(const QString& new_owner)
{
    const QString next = normal_owner(new_owner);
    if (next == owner)
        return false;
    close();
    owner = next;
    db_path = owner_history_path(owner);
    _allow_legacy_json = owner == QLatin1String("local");
    if (adopt_local_history(owner) == AdoptionResult::legacy_json)
        _allow_legacy_json = true;
    items.clear();
    _snapshot.clear();
    _signature_cache.attach_file(signature_file_of(db_path));
    _batch_depth = 0;
    _save_pending = false;
    _save_scheduled = false;
    _save_dirty = false;
    _touched_entries.clear();
    _dropped_keys.clear();
    _compare_everything = false;
    _set_aside_file.clear();
    ++revision;
    open_database();
    load();
    emit changed(revision);
    return true;
}

} // namespace vexlo
