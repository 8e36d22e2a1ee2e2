#include "history/history_store.h"

#include "history/owner_adoption.h"
#include "settings/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexlo {
namespace {

QString normal_owner(const QString& owner)
{
    return owner.isEmpty() ? QStringLiteral("local") : owner;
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
    const auto result = _db.open(db_path);
    if (result != HistoryDatabase::OpenResult::damaged)
        return; // opened, or busy/locked/unreachable: never move a healthy file aside for that
    const QFileInfo info(db_path);
    const QString broken = info.path() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral("-broken-%1.sqlite3").arg(qint64(now()));
    QFile::rename(db_path, broken);
    _db.open(db_path);
}

QString HistoryStore::_storage_key(ClipItem& item)
{
    if (item.storage_key.isEmpty())
        item.storage_key = new_storage_key();
    return item.storage_key;
}

void HistoryStore::save()
{
    if (_batch_depth > 0) {
        _save_pending = true;
        return;
    }
    ++revision;
    _save_dirty = true;
    if (!_save_scheduled)
        schedule_flush(_options.flush_delay_ms);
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
    if (!_db.is_open())
        open_database();

    bool written = false;
    RowSnapshot::Diff diff;
    if (_db.is_open()) {
        for (const ClipItemPtr& item : std::as_const(items)) {
            if (item->storage_key.isEmpty())
                _storage_key(*item);
        }
        diff = _snapshot.diff(items);
        written = _db.write_changes(diff.changed, diff.removed);
    }
    if (!written) {
        // The in-memory history stays authoritative; try again a second later.
        schedule_flush(_options.retry_delay_ms);
        return false;
    }
    _last_flush_writes = int(diff.changed.size() + diff.removed.size());
    _snapshot.apply(std::move(diff));
    _save_dirty = false;
    _save_scheduled = false;
    _flush_timer.stop();
    emit flushed();
    return true;
}

void HistoryStore::close()
{
    flush_save();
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
        save();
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
    _signature_cache.clear();
    _batch_depth = 0;
    _save_pending = false;
    _save_scheduled = false;
    _save_dirty = false;
    ++revision;
    open_database();
    load();
    return true;
}

} // namespace vexlo
