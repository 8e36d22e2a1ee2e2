#pragma once

#include <QSet>
#include <QString>

namespace vexlo {

class HistoryStore;

// The entries chosen on the multi-select bar, by item key, and whether the bar is in selection mode.
// The multi-select operations (start, toggle, copy and download of the chosen entries) belong here.
class Selection {
public:
    bool mode() const { return _mode; }
    void set_mode(bool on) { _mode = on; }
    const QSet<QString>& keys() const { return _keys; }
    bool contains(const QString& item_key) const { return _keys.contains(item_key); }
    bool empty() const { return _keys.isEmpty(); }
    int size() const { return int(_keys.size()); }
    void insert(const QString& item_key) { _keys.insert(item_key); }
    void remove(const QString& item_key) { _keys.remove(item_key); }
    // The bar is shown in selection mode and whenever something is chosen.
    bool bar_visible() const { return _mode || !_keys.isEmpty(); }

    // Leaves selection mode and forgets every chosen entry.
    void clear();
    // Forgets the keys of entries that are no longer in the history.
    void keep_present(HistoryStore& store);

private:
    bool _mode = false;
    QSet<QString> _keys;
};

} // namespace vexlo
