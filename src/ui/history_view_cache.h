#pragma once

#include "common/preference_values.h"
#include "common/view_kind.h"
#include "history/clip_item.h"
#include "ui/card_host.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QWidget;

namespace vexlo {

class ViewStack;

// Column layout of a page: margins, columns and spacing by the window's layout and the view mode.
struct CardLayoutMetrics {
    QMargins margins;
    int columns = 1;
    int spacing = 8;
};
CardLayoutMetrics card_layout_metrics(bool expanded_layout, ViewMode view_mode);

// Everything besides the page's items that decides what a view shows.
struct ViewState {
    ViewMode view_mode = ViewMode::grid;
    bool expanded_layout = false;
    Theme theme = Theme::dark;
    QString search_text; // trimmed, lower-cased
    QString category;
    QString favorite_view_filter = QStringLiteral("all");
    QString content_type_filter = QStringLiteral("all");
    QStringList selected_keys; // any order; the key sorts them
    bool selection_mode = false;
    int page_index = 0;
    int page_size = 24;
};

// The main window's views of recently seen pages: up to twelve built hosts keyed by everything that can
// change what they show, so switching back to a tab, page or filter shows the old widgets at once and at
// their old scroll position.
//
// The views stay children of one `ViewStack`, the scroll area's widget, which shows one of them.
//
// The remembered position of a view is taken when the view is left and used once, when it is shown again:
// after that the view's own scroll bar is the truth, so a refresh that changes nothing never moves it.
class HistoryViewCache : public CardHost {
public:
    struct Sources {
        QScrollArea* scroll = nullptr; // the main scroll area
        std::function<ViewState(ViewKind kind)> view_state;
        std::function<ClipItems(ViewKind kind)> page_items; // the current page of a kind
        std::function<QString(const ClipItem&)> item_key;
        std::function<QString(const ClipItem&)> sync_status;
        std::function<QWidget*(const ClipItemPtr&)> card_factory; // make_card_for_item
    };

    explicit HistoryViewCache(Sources sources);
    ~HistoryViewCache() override;
    HistoryViewCache(const HistoryViewCache&) = delete;
    HistoryViewCache& operator=(const HistoryViewCache&) = delete;

    QString view_cache_key(ViewKind kind, const ClipItems& items) const;
    // The view of `items` (the kind's current page when none are given) for `scroll` (the main one when null).
    QWidget* render_items_host(
        ViewKind kind, const std::optional<ClipItems>& items = std::nullopt, QScrollArea* scroll = nullptr);
    CardHostView cached_items_host(ViewKind kind, const ClipItems& items) override;
    void trim_view_cache();
    void replace_scroll_widget_preserving_position(
        QScrollArea* scroll, QWidget* host, int value, const QString& view_key) override;
    // The main scroll area, when it is made after the cache.
    void set_main_scroll(QScrollArea* scroll) { _sources.scroll = scroll; }

    // A different account signed in: forget every view and position. The returned hosts are destroyed by
    // `destroy_dropped_hosts` once the refresh has put a new view in place.
    QList<QPointer<QWidget>> reset_for_account_switch();
    void destroy_dropped_hosts(const QList<QPointer<QWidget>>& dropped);

    int size() const { return int(_view_cache.size()); }
    bool contains(const QString& key) const;
    QWidget* host_for(const QString& key) const;
    std::optional<int> remembered_position(const QString& key) const;
    std::optional<QString> active_view_key() const { return _active_view_key; }
    // The view on screen in the main scroll area.
    QWidget* shown_host() const;
    int hosts_built() const { return _hosts_built; }

private:
    void destroy_host(QWidget* host);
    ViewStack* stack_of(QScrollArea* scroll);

    Sources _sources;
    QList<std::pair<QString, QPointer<QWidget>>> _view_cache; // least recently used first
    QHash<QString, int> _view_scroll_positions;
    std::optional<QString> _active_view_key;
    QPointer<ViewStack> _stack;
    int _view_cache_limit = 12;
    int _hosts_built = 0;
};

} // namespace vexlo
