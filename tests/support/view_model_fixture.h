#pragma once

#include "history/history_store.h"

#include <QStringList>

namespace vexlo::test {

// Appends one entry to the store's list (newest first order is the caller's business) and returns it.
inline ClipItemPtr add_entry(HistoryStore& store, const QString& digest, const QString& kind, const QString& content,
    double created, const QString& category = QStringLiteral("other"), bool favorite = false,
    double favorite_created = 0, const QString& original_name = QString())
{
    auto item = make_clip_item(parse_clip_kind(kind).value(), content, created, digest);
    item->category = category;
    item->is_favorite = favorite;
    item->favorite_created = favorite_created;
    item->original_name = original_name;
    store.items.append(item);
    return item;
}

inline QStringList digests_of(const ClipItems& items)
{
    QStringList digests;
    for (const ClipItemPtr& item : items)
        digests << item->digest;
    return digests;
}

} // namespace vexlo::test
