#include "controller/selection.h"

#include "history/history_store.h"

namespace vexlo {

void Selection::clear()
{
    _keys.clear();
    _mode = false;
}

void Selection::keep_present(HistoryStore& store)
{
    if (_keys.isEmpty())
        return;
    QSet<QString> present;
    for (const ClipItemPtr& item : store.items)
        if (item)
            present.insert(store.storage_key_of(*item));
    _keys.intersect(present);
}

} // namespace vexlo
