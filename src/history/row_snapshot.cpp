#include "history/row_snapshot.h"

#include <QSet>

namespace vexlo {
namespace {

inline bool same_key(const QString& a, const QString& b)
{
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace

void RowSnapshot::clear()
{
    _rows.clear();
    _order.clear();
}

void RowSnapshot::reserve(std::size_t count)
{
    _rows.reserve(count);
}

void RowSnapshot::insert(const QString& key, const ClipColumns& columns)
{
    _rows.insert_or_assign(key, columns);
    _order.clear(); // rebuilt by the next flush
}

RowSnapshot::Diff RowSnapshot::diff(const ClipItems& items) const
{
    Diff diff;
    diff.order.reserve(items.size());
    std::size_t cursor = 0;
    std::size_t matched = 0;
    for (const ClipItemPtr& item : items) {
        const QString& key = item->storage_key;
        Rows::value_type* row = nullptr;
        // An entry usually sits where it was at the last flush, or one step further after an insertion.
        for (std::size_t step = 0; step < 2 && !row && cursor + step < _order.size(); ++step) {
            if (same_key(_order[cursor + step]->first, key)) {
                row = _order[cursor + step];
                cursor += step + 1;
            }
        }
        if (!row) {
            const auto found = _rows.find(key);
            if (found != _rows.end())
                row = const_cast<Rows::value_type*>(&*found);
        }
        if (row) {
            ++matched;
            diff.order.push_back(row);
            if (row->second.matches(*item))
                continue;
            diff.changed.append({key, ClipColumns::of(*item)});
        } else {
            diff.new_rows.emplace_back(diff.order.size(), diff.changed.size());
            diff.order.push_back(nullptr);
            diff.changed.append({key, ClipColumns::of(*item)});
        }
    }
    if (matched != _rows.size()) {
        QSet<QString> present;
        present.reserve(items.size());
        for (const ClipItemPtr& item : items)
            present.insert(item->storage_key);
        for (const auto& [key, columns] : _rows) {
            if (!present.contains(key))
                diff.removed.append(key);
        }
    }
    return diff;
}

void RowSnapshot::apply(Diff&& diff)
{
    for (const QString& key : std::as_const(diff.removed))
        _rows.erase(key);
    for (auto& [key, columns] : diff.changed) {
        auto [row, inserted] = _rows.insert_or_assign(key, columns);
        Q_UNUSED(inserted);
        Q_UNUSED(row);
    }
    for (const auto& [order_index, changed_index] : diff.new_rows)
        diff.order[order_index] = &*_rows.find(diff.changed.at(changed_index).first);
    _order = std::move(diff.order);
}

const ClipColumns* RowSnapshot::find(const QString& key) const
{
    const auto found = _rows.find(key);
    return found == _rows.end() ? nullptr : &found->second;
}

void RowSnapshot::apply_rows(const QList<std::pair<QString, ClipColumns>>& written, const QStringList& removed)
{
    for (const auto& [key, columns] : written)
        _rows.insert_or_assign(key, columns);
    if (removed.isEmpty())
        return; // row addresses stay valid, so the walk order of the last full comparison still helps
    for (const QString& key : removed)
        _rows.erase(key);
    _order.clear();
}

} // namespace vexlo
