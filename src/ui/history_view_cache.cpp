#include "ui/history_view_cache.h"

#include "ui/clip_card_texts.h"
#include "ui/view_stack.h"
#include "ui/virtualized_items_host.h"

#include "ui/look/empty_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

// Appends one field of a view key; the length prefix keeps distinct tuples distinct.
void add_field(QString& key, const QString& value)
{
    key += QString::number(value.size());
    key += QLatin1Char(':');
    key += value;
    key += QLatin1Char(';');
}

void add_field(QString& key, bool value)
{
    add_field(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
void add_field(QString& key, int value)
{
    add_field(key, QString::number(value));
}
void add_field(QString& key, qint64 value)
{
    add_field(key, QString::number(value));
}
void add_field(QString& key, double value)
{
    add_field(key, QString::number(value, 'g', 17));
}

} // namespace

CardLayoutMetrics card_layout_metrics(bool expanded_layout, ViewMode view_mode)
{
    CardLayoutMetrics metrics;
    metrics.margins = expanded_layout ? QMargins(14, 7, 14, 10) : QMargins(9, 7, 9, 10);
    if (view_mode == ViewMode::list) {
        metrics.columns = 1;
        metrics.spacing = 8;
    } else {
        metrics.columns = expanded_layout ? 3 : 2;
        metrics.spacing = expanded_layout ? 8 : 6;
    }
    return metrics;
}

HistoryViewCache::HistoryViewCache(Sources sources)
    : _sources(std::move(sources))
{
}

HistoryViewCache::~HistoryViewCache()
{
    // Views that were shown belong to the stack in the scroll area; views built but never shown to nobody.
    for (auto& [key, host] : _view_cache)
        if (host && !host->parent())
            delete host.data();
}

QWidget* HistoryViewCache::shown_host() const
{
    return _stack ? _stack->current() : nullptr;
}

ViewStack* HistoryViewCache::stack_of(QScrollArea* scroll)
{
    if (auto* stack = qobject_cast<ViewStack*>(scroll->widget()))
        return stack;
    if (QWidget* old = scroll->takeWidget())
        old->deleteLater(); // whatever the window showed before its first page
    auto* stack = new ViewStack;
    scroll->setWidget(stack);
    // The scroll area turns on background filling for its widget, which paints the style's default window
    // colour between and below the cards; the themed viewport shows through instead.
    stack->setAutoFillBackground(false);
    stack->show();
    if (scroll == _sources.scroll || !_stack)
        _stack = stack;
    return stack;
}

QString HistoryViewCache::view_cache_key(ViewKind kind, const ClipItems& items) const
{
    const ViewState state = _sources.view_state ? _sources.view_state(kind) : ViewState();
    QString key;
    key.reserve(256 + items.size() * 160);
    add_field(key, int(kind));
    add_field(key, int(state.view_mode));
    add_field(key, state.expanded_layout);
    add_field(key, int(state.theme));
    add_field(key, state.search_text);
    add_field(key, state.category);
    add_field(key, state.favorite_view_filter);
    add_field(key, state.content_type_filter);
    QStringList selected = state.selected_keys;
    selected.sort();
    add_field(key, int(selected.size()));
    for (const QString& selected_key : selected)
        add_field(key, selected_key);
    add_field(key, state.selection_mode);
    add_field(key, state.page_index);
    add_field(key, state.page_size);
    add_field(key, int(items.size()));
    for (const ClipItemPtr& item : items) {
        add_field(key, _sources.item_key ? _sources.item_key(*item) : item->storage_key);
        add_field(key, item->created);
        add_field(key, int(item->kind));
        add_field(key, item->category);
        add_field(key, item->is_favorite);
        add_field(key, item->original_name);
        add_field(key, item->size_bytes);
        add_field(key, item->is_thumbnail);
        add_field(key, item->remote_file_name);
        add_field(key, item->server_id);
        add_field(key, item->source_device);
        add_field(key, _sources.sync_status ? _sources.sync_status(*item) : QString());
    }
    return key;
}

QWidget* HistoryViewCache::render_items_host(ViewKind kind, const std::optional<ClipItems>& given, QScrollArea* scroll)
{
    const ClipItems items = given ? *given : (_sources.page_items ? _sources.page_items(kind) : ClipItems());
    if (!scroll)
        scroll = _sources.scroll;
    const ViewState state = _sources.view_state ? _sources.view_state(kind) : ViewState();
    const CardLayoutMetrics metrics = card_layout_metrics(state.expanded_layout, state.view_mode);
    ++_hosts_built;

    if (items.isEmpty()) {
        auto* host = new QWidget;
        host->setObjectName(QStringLiteral("content"));
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(metrics.margins);
        layout->setSpacing(8);
        layout->addWidget(new EmptyState(kind, host));
        layout->addStretch(1);
        return host;
    }

    const ViewMode view_mode = state.view_mode;
    const bool compact_image = !state.expanded_layout && view_mode == ViewMode::grid;
    return new VirtualizedItemsHost(items, scroll, _sources.card_factory, metrics.columns, metrics.spacing,
        metrics.margins,
        [view_mode, compact_image](const ClipItem& item) { return card_height(item, view_mode, compact_image); });
}

CardHostView HistoryViewCache::cached_items_host(ViewKind kind, const ClipItems& items)
{
    const QString key = view_cache_key(kind, items);
    for (qsizetype i = 0; i < _view_cache.size(); ++i) {
        if (_view_cache[i].first == key && _view_cache[i].second) {
            auto entry = _view_cache.takeAt(i);
            _view_cache.append(entry);
            return {key, entry.second};
        }
    }
    _view_cache.removeIf([&key](const auto& entry) { return entry.first == key; }); // a host destroyed elsewhere
    QWidget* host = render_items_host(kind, items, _sources.scroll);
    _view_cache.append({key, host});
    trim_view_cache();
    return {key, host};
}

void HistoryViewCache::trim_view_cache()
{
    QWidget* shown = shown_host();
    // Every protected entry goes back once per pass, so the loop ends even with a tiny limit.
    int protected_passes = 0;
    while (_view_cache.size() > std::max(0, _view_cache_limit) && protected_passes <= _view_cache.size()) {
        auto entry = _view_cache.takeFirst();
        if ((_active_view_key && entry.first == *_active_view_key) || (entry.second && entry.second == shown)) {
            _view_cache.append(entry);
            ++protected_passes;
            continue;
        }
        _view_scroll_positions.remove(entry.first);
        destroy_host(entry.second);
    }
}

void HistoryViewCache::destroy_host(QWidget* host)
{
    if (!host)
        return;
    host->hide();
    delete host; // leaves the stack by itself; moving it elsewhere first would restyle all its cards
}

void HistoryViewCache::replace_scroll_widget_preserving_position(
    QScrollArea* scroll, QWidget* host, int value, const QString& view_key)
{
    if (!scroll || !host)
        return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const bool was_blocked = bar->blockSignals(true);
    const bool was_painting = scroll->updatesEnabled();
    scroll->setUpdatesEnabled(false);

    ViewStack* stack = stack_of(scroll);
    if (stack->current() != host) {
        if (QWidget* old = stack->current()) {
            if (_active_view_key)
                _view_scroll_positions.insert(*_active_view_key, value);
            const bool cached = std::any_of(
                _view_cache.begin(), _view_cache.end(), [old](const auto& entry) { return entry.second == old; });
            if (!cached)
                old->deleteLater(); // dropped from the cache: nobody will show it again
        }
        stack->set_current(host); // hides the old view; it keeps its cards as they are
    }
    host->setMaximumWidth(QWIDGETSIZE_MAX);

    // Used once: from now on the view's own position counts.
    const std::optional<int> remembered = _view_scroll_positions.contains(view_key)
        ? std::optional<int>(_view_scroll_positions.take(view_key))
        : std::nullopt;
    if (host->layout())
        host->layout()->activate();
    if (stack->layout())
        stack->layout()->activate();
    QCoreApplication::sendPostedEvents(scroll, QEvent::LayoutRequest);
    bar->setValue(std::min(remembered.value_or(value), bar->maximum()));
    _active_view_key = view_key;

    bar->blockSignals(was_blocked);
    scroll->setUpdatesEnabled(was_painting);
    // The scroll bar moved while silenced: let the scroll area place the content for its value.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &relayout);
    scroll->viewport()->update();
}

QList<QPointer<QWidget>> HistoryViewCache::reset_for_account_switch()
{
    QList<QPointer<QWidget>> dropped;
    for (auto& [key, host] : _view_cache)
        if (host)
            dropped.append(host);
    _view_cache.clear();
    _view_scroll_positions.clear();
    _active_view_key.reset();
    return dropped;
}

void HistoryViewCache::destroy_dropped_hosts(const QList<QPointer<QWidget>>& dropped)
{
    QWidget* shown = shown_host();
    for (const QPointer<QWidget>& host : dropped)
        if (host && host != shown)
            destroy_host(host);
}

bool HistoryViewCache::contains(const QString& key) const
{
    return std::any_of(_view_cache.begin(), _view_cache.end(),
        [&key](const auto& entry) { return entry.first == key && entry.second; });
}

QWidget* HistoryViewCache::host_for(const QString& key) const
{
    for (const auto& [entry_key, host] : _view_cache)
        if (entry_key == key)
            return host;
    return nullptr;
}

std::optional<int> HistoryViewCache::remembered_position(const QString& key) const
{
    if (!_view_scroll_positions.contains(key))
        return std::nullopt;
    return _view_scroll_positions.value(key);
}

} // namespace vexlo
