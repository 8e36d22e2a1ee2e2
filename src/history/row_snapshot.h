#pragma once

#include "history/clip_item.h"

#include <QStringList>

#include <unordered_map>
#include <vector>

namespace vexlo {

// What the database holds: storage key → the column values last written or read. A flush compares the
// entries with it and writes only the differences.
class RowSnapshot {
public:
    struct Diff {
        QList<std::pair<QString, ClipColumns>> changed; // upserts, in list order
        QStringList removed; // keys no entry has any more

    private:
        friend class RowSnapshot;
        std::vector<std::pair<const QString, ClipColumns>*> order;
        std::vector<std::pair<std::size_t, qsizetype>> new_rows; // order index → index in `changed`
    };

    void clear();
    void reserve(std::size_t count);
    void insert(const QString& key, const ClipColumns& columns);
    std::size_t size() const { return _rows.size(); }

    // Compares the entries (which all have their storage keys) with the snapshot.
    Diff diff(const ClipItems& items) const;
    // Takes over a diff after it was written successfully.
    void apply(Diff&& diff);
    // The stored columns of one row; null when the database has no row of that key.
    const ClipColumns* find(const QString& key) const;
    // Takes over rows written (upserted) and deleted by a flush of tracked changes.
    void apply_rows(const QList<std::pair<QString, ClipColumns>>& written, const QStringList& removed);

private:
    using Rows = std::unordered_map<QString, ClipColumns>;
    Rows _rows;
    // The rows in the list order of the last flush. Entries rarely move between flushes, so most look-ups
    // are answered by walking this alongside the list instead of hashing every key.
    std::vector<Rows::value_type*> _order;
};

} // namespace vexlo
