#pragma once

#include "common/preference_values.h"
#include "common/view_kind.h"
#include "history/clip_item.h"

#include <QHash>
#include <QMetaType>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace vexlo {

class HistoryStore;
class Settings;

// One entry of an option list: the text shown and the value the filter takes.
struct FilterOption {
    QString label;
    QString value;
};

// An ordered option list with a current index (the state behind the hidden filter combo boxes).
struct OptionList {
    QList<FilterOption> options;
    int current_index = 0;

    QString current_value() const;
    int index_of(const QString& value) const; // -1 when absent
};

// The five view kinds in tab order, with their tab labels.
struct ViewKindTab {
    ViewKind kind;
    QString label;
};
const QList<ViewKindTab>& view_kinds();
QString view_kind_label(ViewKind kind);

// What the page label and the two page buttons show.
struct PageNavigationState {
    QString label;
    bool previous_enabled = false;
    bool next_enabled = false;
    bool visible = false;
};

// One checkable entry of the filter menu and the operation it calls.
struct FilterMenuEntry {
    enum class Operation { content_type, category, favorite };
    QString label;
    QString value;
    bool checked = false;
    Operation operation = Operation::content_type;
};

// The filter menu of the current kind: entries, an optional submenu, then "reset" after a separator.
struct FilterMenuContents {
    QList<FilterMenuEntry> entries;
    QString submenu_title; // empty when there is no submenu
    QList<FilterMenuEntry> submenu_entries;
    QString reset_label;
};

// Item counts over the whole store.
struct HistoryCounts {
    int text_count = 0; // texts whose category is not "code"
    int code_count = 0;
    int image_count = 0;
    int file_count = 0;
};

// Which items of the history the main window shows: the view kind, the content-type, category and
// favourite filters, the search rule, sorting and paging, with the coalescing timers that make bursts
// of requests render once. It holds no widgets; the window listens to its notifications and mirrors
// the state into its controls.
class ViewModel : public QObject {
    Q_OBJECT

public:
    ViewModel(HistoryStore& store, Settings& settings, QObject* parent = nullptr);

    HistoryStore& store;
    Settings& settings;

    ViewKind current_kind = ViewKind::all;
    QString content_type_filter = QStringLiteral("all");
    QString favorite_view_filter = QStringLiteral("all");
    OptionList category_filter;
    OptionList favorite_filter;
    ViewMode view_mode = ViewMode::grid;
    bool filter_active = false; // the filter button's `activeFilter` highlight

    int page_size = 24;
    QHash<ViewKind, int> page_indices;

    QTimer search_refresh_timer;
    QTimer cloud_refresh_timer;
    QTimer page_transition_timer;

    // The raw text of the search field; the window passes every change through `set_search_text`.
    const QString& search_text() const { return _search_text; }
    void set_search_text(const QString& text);
    QString normalized_search_text() const;
    QString current_category_value() const { return category_filter.current_value(); }

    ClipItems matching_items_for_kind(ViewKind kind);
    // The current page of `matching` (computed when not given); clamps and stores the kind's page index.
    ClipItems page_items_for_kind(ViewKind kind, const std::optional<ClipItems>& matching = std::nullopt);
    ClipItems filtered_items_for_kind(ViewKind kind) { return page_items_for_kind(kind); }
    int page_index(ViewKind kind) const { return page_indices.value(kind, 0); }
    int page_count(int total) const;

    HistoryCounts counts();
    // "{first}–{last} из {total}" beyond one page, else the total with its noun
    // ("1 элемент", "3 элемента", "24 элемента").
    QString footer_text(int total) const;
    // Tab tool tips carrying the counts; the favourites tab keeps its label.
    QString tab_tool_tip(ViewKind kind);

    void update_page_navigation(int total_count);
    void previous_page() { queue_page_transition(-1); }
    void next_page() { queue_page_transition(1); }
    void queue_page_transition(int delta);
    void apply_queued_page_transition();
    void cancel_page_transition();

    void switch_kind(ViewKind kind);
    void set_view_mode(ViewMode mode);
    FilterMenuContents filter_menu_contents() const;
    void set_content_type_filter(const QString& value);
    void set_category_filter_from_menu(const QString& value);
    void set_favorite_filter_from_menu(const QString& value);
    void reset_search_filter();
    // The option lists' index changed through their own editor (notifications not blocked).
    void set_category_index(int index);
    void set_favorite_index(int index);
    void on_category_filter_changed();
    void on_favorite_filter_changed();

    void schedule_search_refresh();
    void schedule_cloud_refresh() { cloud_refresh_timer.start(); }
    void schedule_settings_save();

    // A different account's history was opened: pages back to the start, memos emptied.
    void reset_for_owner_change();

    // Memo statistics, for tests and benchmarks.
    int matching_cache_hits() const { return _cache_hits; }
    int matching_cache_misses() const { return _cache_misses; }

signals:
    // The window should run its `refresh` now.
    void refresh_requested();
    void page_navigation_changed(const vexlo::PageNavigationState& state);
    void filter_active_changed(bool active);
    // The current kind changed other than by a click on its tab (the window checks the tab).
    void current_kind_changed(vexlo::ViewKind kind);
    // A tab switch finished (the rapid-copy feedback may animate the new tab).
    void kind_switched(vexlo::ViewKind kind);
    void search_text_reset();
    void option_lists_changed();
    void view_mode_changed(vexlo::ViewMode mode);
    void search_visibility_changed();
    void scroll_to_top_requested();

private:
    struct MatchKey {
        quint64 revision = 0;
        ViewKind kind = ViewKind::all;
        QString favorite_view_filter;
        QString content_type_filter;
        QString search;
        QString category;
        bool operator==(const MatchKey&) const = default;
    };

    MatchKey current_match_key(ViewKind kind) const;
    // What the matching reads of an entry, worked out once per store revision.
    struct ItemFacts {
        const ClipItem* item = nullptr;
        ClipKind kind = ClipKind::text;
        bool code = false;
        bool screenshot = false;
        bool favorite = false;
        bool folded_ready = false;
        double created = 0;
        double favorite_created = 0;
        QString folded; // the searched field, lower-cased
        // Shared copies of the fields the facts come from: a field written since then no longer shares
        // its data with the copy, which is how a changed entry is told from an unchanged one.
        QString category_source, content_source, name_source;
    };
    ItemFacts& facts_for(int index, const ClipItem& item);
    // After a change of the history: keeps the facts of every entry that is still there unchanged.
    void carry_facts_over();
    void set_filter_active(bool active);
    void reset_page(ViewKind kind) { page_indices[kind] = 0; }
    void request_refresh() { emit refresh_requested(); }
    PageNavigationState navigation_for(int page, int total) const;

    QString _search_text;
    QHash<ViewKind, int> _page_total_counts;
    std::optional<ViewKind> _pending_page_kind;
    std::optional<int> _pending_page_target;
    std::optional<MatchKey> _matching_items_cache_key;
    ClipItems _matching_items_cache;
    qint64 _count_cache_revision = -1;
    HistoryCounts _count_cache;

    // Facts and lower-cased searched fields of the store's items, valid for one revision, so that a
    // search keystroke folds no text twice and the filters compare no strings.
    qint64 _facts_revision = -1;
    std::vector<ItemFacts> _facts;

    int _cache_hits = 0;
    int _cache_misses = 0;
};

} // namespace vexlo

Q_DECLARE_METATYPE(vexlo::PageNavigationState)
Q_DECLARE_METATYPE(vexlo::ViewKind)
Q_DECLARE_METATYPE(vexlo::ViewMode)
