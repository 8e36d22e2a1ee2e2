#pragma once

#include <QHash>

#include <list>
#include <utility>

namespace vexlo {

// A least-recently-used map of bounded size.
template<typename Key, typename Value> class LruCache {
public:
    explicit LruCache(int capacity)
        : _capacity(capacity)
    {
    }

    // The value for `key`, marked as most recently used, or null.
    const Value* find(const Key& key)
    {
        const auto it = _index.constFind(key);
        if (it == _index.constEnd())
            return nullptr;
        _order.splice(_order.begin(), _order, it.value());
        return &it.value()->second;
    }

    const Value& insert(const Key& key, Value value)
    {
        if (const auto it = _index.constFind(key); it != _index.constEnd()) {
            _order.erase(it.value());
            _index.remove(key);
        }
        _order.emplace_front(key, std::move(value));
        _index.insert(key, _order.begin());
        while (int(_order.size()) > _capacity) {
            _index.remove(_order.back().first);
            _order.pop_back();
        }
        ++_inserts;
        return _order.front().second;
    }

    int size() const { return int(_order.size()); }
    int capacity() const { return _capacity; }
    quint64 inserts() const { return _inserts; }
    void clear()
    {
        _order.clear();
        _index.clear();
    }

private:
    using Entry = std::pair<Key, Value>;
    int _capacity;
    std::list<Entry> _order;
    QHash<Key, typename std::list<Entry>::iterator> _index;
    quint64 _inserts = 0;
};

} // namespace vexlo
