// Loading the history: rows of the database (or the history.json of older versions), then the clean-up
// that older versions and other devices make necessary.

#include "history/history_store.h"

#include "common/logging.h"
#include "history/legacy_history.h"
#include "settings/paths.h"

#include <QFileInfo>

namespace vexlo {
namespace {

bool file_exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Two entries of one cloud clip become one: `kept` takes what `other` knows better.
void fold_same_server_clip(ClipItem& kept, const ClipItem& other)
{
    kept.is_favorite = kept.is_favorite || other.is_favorite;
    for (auto member : {&ClipItem::favorite_hotkey, &ClipItem::remote_file_name, &ClipItem::original_name}) {
        if ((kept.*member).isEmpty())
            kept.*member = other.*member;
    }
    kept.favorite_created = qMax(kept.favorite_created, other.favorite_created);
    kept.size_bytes = qMax(kept.size_bytes, other.size_bytes);
    if (kept.kind == ClipKind::attachment && !file_exists(kept.content) && file_exists(other.content))
        kept.content = other.content;
    if (other.created > 0 && (kept.created <= 0 || other.created < kept.created))
        kept.created = other.created;
}

// Drops image entries whose file is gone and folds entries sharing a server id; returns what was
// discarded. Duplicate images are folded afterwards by the image merge rule.
ClipItems clean_up(ClipItems& list)
{
    ClipItems kept;
    ClipItems discarded;
    kept.reserve(list.size());
    QHash<QString, ClipItemPtr> by_server_id;
    for (const ClipItemPtr& item : std::as_const(list)) {
        if (item->kind == ClipKind::image && !file_exists(item->content)) {
            discarded.append(item);
            continue;
        }
        if (!item->server_id.isEmpty()) {
            if (const ClipItemPtr first = by_server_id.value(item->server_id)) {
                fold_same_server_clip(*first, *item);
                discarded.append(item);
                continue;
            }
            by_server_id.insert(item->server_id, item);
        }
        kept.append(item);
    }
    list = std::move(kept);
    return discarded;
}

} // namespace

void HistoryStore::load()
{
    items.clear();
    _snapshot.clear();

    std::optional<HistoryDatabase::Contents> contents;
    if (_db.is_open()) {
        contents = _db.load();
        if (!contents) {
            qCWarning(log_history) << "the history in" << db_path << "could not be read; starting empty";
            return; // nothing of this run may delete rows that failed to load; no marker either
        }
        if (contents->skipped_rows > 0)
            qCWarning(log_history) << contents->skipped_rows << "rows of an unknown kind are left in" << db_path;
    }
    const bool marker = contents && contents->marker;

    ClipItems loaded;
    bool from_json = false;
    if (contents && !contents->rows.isEmpty()) {
        loaded.reserve(contents->rows.size());
        _snapshot.reserve(contents->rows.size());
        for (const HistoryDatabase::Row& row : std::as_const(contents->rows)) {
            loaded.append(row.columns.to_item(row.storage_key));
            _snapshot.insert(row.storage_key, row.columns);
        }
    } else if (!marker && _allow_legacy_json && QFileInfo::exists(history_file())) {
        auto legacy = read_legacy_history(history_file());
        if (!legacy) {
            qCWarning(log_history) << "the older history file" << history_file() << "could not be read";
            _snapshot.clear();
            return;
        }
        loaded = std::move(*legacy);
        from_json = true;
    }

    ClipItems discarded = clean_up(loaded);
    discarded += _fold_duplicate_images(loaded);
    items = std::move(loaded);
    if (!discarded.isEmpty() || from_json) {
        _remove_orphan_images(discarded);
        save();
        flush_save();
    }
    if (!marker && _db.is_open())
        _db.write_marker(qint64(now()));
}

} // namespace vexlo
