#include "controller/view_model.h"

#include "controller/view_matching.h"

#include "analysis/display_format.h"
#include "history/history_store.h"
#include "settings/settings.h"

#include <algorithm>

namespace vexlo {

using namespace view_matching;

namespace {

const QList<FilterOption> CATEGORY_OPTIONS = {
    {QStringLiteral("Все"), QString()},
    {QStringLiteral("Телефоны"), QStringLiteral("phone")},
    {QStringLiteral("Email"), QStringLiteral("email")},
    {QStringLiteral("Ссылки"), QStringLiteral("link")},
    {QStringLiteral("Код"), QStringLiteral("code")},
    {QStringLiteral("Длинный"), QStringLiteral("long_text")},
    {QStringLiteral("Имена"), QStringLiteral("name")},
    {QStringLiteral("Адреса"), QStringLiteral("address_details")},
};

const QList<FilterOption> FAVORITE_OPTIONS = {
    {QStringLiteral("Все"), ALL},
    {QStringLiteral("Текст"), TEXT},
    {QStringLiteral("Код"), CODE},
    {QStringLiteral("Картинки"), IMAGE},
    {QStringLiteral("Файлы"), ATTACHMENT},
};

} // namespace

QString OptionList::current_value() const
{
    return current_index >= 0 && current_index < options.size() ? options[current_index].value : QString();
}

int OptionList::index_of(const QString& value) const
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == value)
            return i;
    return -1;
}

const QList<ViewKindTab>& view_kinds()
{
    static const QList<ViewKindTab> kinds = {
        {ViewKind::all, QStringLiteral("Все")},
        {ViewKind::text, QStringLiteral("Текст")},
        {ViewKind::image, QStringLiteral("Изображения")},
        {ViewKind::attachment, QStringLiteral("Файлы")},
        {ViewKind::favorite, QStringLiteral("Избранное")},
    };
    return kinds;
}

QString view_kind_label(ViewKind kind)
{
    for (const ViewKindTab& entry : view_kinds())
        if (entry.kind == kind)
            return entry.label;
    return QString();
}

ViewModel::ViewModel(HistoryStore& history, Settings& preferences, QObject* parent)
    : QObject(parent)
    , store(history)
    , settings(preferences)
    , view_mode(preferences.view_mode)
{
    category_filter.options = CATEGORY_OPTIONS;
    favorite_filter.options = FAVORITE_OPTIONS;
    for (const ViewKindTab& entry : view_kinds())
        page_indices.insert(entry.kind, 0);

    const auto single_shot = [this](QTimer& timer, int interval) {
        timer.setSingleShot(true);
        timer.setInterval(interval);
    };
    single_shot(search_refresh_timer, 55);
    single_shot(cloud_refresh_timer, 30);
    single_shot(page_transition_timer, 45);
    connect(&search_refresh_timer, &QTimer::timeout, this, &ViewModel::request_refresh);
    connect(&cloud_refresh_timer, &QTimer::timeout, this, &ViewModel::request_refresh);
    connect(&page_transition_timer, &QTimer::timeout, this, &ViewModel::apply_queued_page_transition);
}

void ViewModel::set_search_text(const QString& text)
{
    if (text == _search_text)
        return;
    _search_text = text;
    schedule_search_refresh();
}

QString ViewModel::normalized_search_text() const
{
    return _search_text.trimmed().toLower();
}

ViewModel::MatchKey ViewModel::current_match_key(ViewKind kind) const
{
    return MatchKey {store.revision, kind, favorite_view_filter, content_type_filter, normalized_search_text(),
        current_category_value()};
}

ViewModel::ItemFacts& ViewModel::facts_for(int index, const ClipItem& item)
{
    if (_facts_revision != static_cast<qint64>(store.revision) || _facts.size() != size_t(store.items.size()))
        carry_facts_over();
    ItemFacts& facts = _facts[size_t(index)];
    if (facts.item != &item) {
        facts = ItemFacts();
        facts.item = &item;
        facts.category_source = item.category;
        facts.content_source = item.content;
        facts.name_source = item.original_name;
        facts.kind = item.kind;
        facts.code = facts.kind == ClipKind::text && item.category == CODE;
        facts.screenshot = facts.kind == ClipKind::image && item.category == SCREENSHOT;
        facts.favorite = item.is_favorite;
        facts.created = item.created;
        facts.favorite_created = item.favorite_created;
    }
    return facts;
}

void ViewModel::carry_facts_over()
{
    const auto unchanged = [](const ItemFacts& facts, const ClipItem& item) {
        const auto same = [](const QString& copy, const QString& field) {
            return copy.constData() == field.constData() && copy.size() == field.size();
        };
        return facts.item == &item && facts.kind == item.kind && same(facts.category_source, item.category)
            && same(facts.content_source, item.content) && same(facts.name_source, item.original_name)
            && facts.favorite == item.is_favorite && facts.created == item.created
            && facts.favorite_created == item.favorite_created;
    };
    const qsizetype size = store.items.size();
    const qsizetype old_size = qsizetype(_facts.size());
    _facts_revision = static_cast<qint64>(store.revision);

    // Most changes add or move a few entries at the front, or drop the oldest at the end: the old list
    // then reappears shifted, and the facts are moved along in place.
    qsizetype shift = 0;
    if (old_size > 0 && _facts[0].item) {
        for (qsizetype i = 0; i < std::min<qsizetype>(size, 64); ++i) {
            if (store.items[i].get() == _facts[0].item) {
                shift = i;
                break;
            }
        }
    }
    bool aligned = true;
    const qsizetype overlap_end = std::min(size, old_size + shift);
    for (qsizetype i = shift; i < overlap_end && aligned; ++i)
        aligned = _facts[size_t(i - shift)].item == store.items[i].get();
    if (aligned) {
        _facts.insert(_facts.begin(), size_t(shift), ItemFacts());
        _facts.resize(size_t(size));
        for (qsizetype i = shift; i < overlap_end; ++i) {
            ItemFacts& facts = _facts[size_t(i)];
            if (const ClipItem* item = store.items[i].get(); !item || !unchanged(facts, *item))
                facts = ItemFacts();
        }
        return;
    }

    // Anything else: find every entry's old facts through a map of old positions.
    QHash<const ClipItem*, qsizetype> previous;
    previous.reserve(old_size);
    for (qsizetype j = 0; j < old_size; ++j)
        if (_facts[size_t(j)].item)
            previous.insert(_facts[size_t(j)].item, j);
    std::vector<ItemFacts> carried(static_cast<size_t>(size));
    for (qsizetype i = 0; i < size; ++i) {
        const ClipItem* item = store.items[i].get();
        const qsizetype from = item ? previous.value(item, -1) : -1;
        if (from >= 0 && unchanged(_facts[size_t(from)], *item))
            carried[size_t(i)] = std::move(_facts[size_t(from)]);
    }
    _facts = std::move(carried);
}

ClipItems ViewModel::matching_items_for_kind(ViewKind kind)
{
    MatchKey key = current_match_key(kind);
    if (_matching_items_cache_key && *_matching_items_cache_key == key) {
        ++_cache_hits;
        return _matching_items_cache;
    }
    ++_cache_misses;

    const ViewFilter view_filter = view_filter_of(kind);
    const TypeFilter favorite_filter_kind
        = kind == ViewKind::favorite ? type_filter_of(favorite_view_filter) : TypeFilter::everything;
    const TypeFilter content_filter = type_filter_of(content_type_filter);
    const bool category_applies
        = !key.category.isEmpty() && (kind == ViewKind::all || kind == ViewKind::text || kind == ViewKind::favorite);
    std::vector<int> matched;
    matched.reserve(size_t(store.items.size()));
    for (int i = 0; i < store.items.size(); ++i) {
        const ClipItemPtr& pointer = store.items[i];
        if (!pointer)
            continue;
        const ClipItem& item = *pointer;
        // Only the facts are read here: the entries themselves stay out of the cache until one matches.
        ItemFacts& facts = facts_for(i, item);
        if (!view_filter.accepts(facts, facts.favorite))
            continue;
        if (!passes_type_filter(favorite_filter_kind, facts, facts.favorite))
            continue;
        if (!passes_type_filter(content_filter, facts, facts.favorite))
            continue;
        if (!key.search.isEmpty()) {
            if (!facts.folded_ready) {
                facts.folded = fold_case(searched_field(item));
                facts.folded_ready = true;
            }
            if (!contains_text(facts.folded, key.search))
                continue;
        }
        if (category_applies && (facts.kind != ClipKind::text || item.category != key.category))
            continue;
        matched.push_back(i);
    }

    const bool favourites = kind == ViewKind::favorite;
    const auto by_pointer = [favourites](const ClipItemPtr& a, const ClipItemPtr& b) {
        return favourites ? favorite_newer_than(*a, *b) : newer_than(*a, *b);
    };
    // The store keeps its items newest first, so the list is usually sorted already; that is checked on
    // the facts, reading an entry only where two share their time.
    const auto primary = [favourites](const ItemFacts& facts) {
        return favourites && facts.favorite_created != 0 ? facts.favorite_created : facts.created;
    };
    bool sorted = true;
    for (size_t k = 1; k < matched.size() && sorted; ++k) {
        const double newer = primary(_facts[size_t(matched[k - 1])]);
        const double older = primary(_facts[size_t(matched[k])]);
        if (newer != older)
            sorted = newer > older;
        else
            sorted = !by_pointer(store.items[matched[k]], store.items[matched[k - 1]]);
    }
    ClipItems result;
    result.reserve(qsizetype(matched.size()));
    for (const int index : matched)
        result.append(store.items[index]);
    if (!sorted)
        std::stable_sort(result.begin(), result.end(), by_pointer);

    _matching_items_cache_key = std::move(key);
    _matching_items_cache = result;
    return result;
}

int ViewModel::page_count(int total) const
{
    return std::max(1, (total + page_size - 1) / page_size);
}

ClipItems ViewModel::page_items_for_kind(ViewKind kind, const std::optional<ClipItems>& matching)
{
    const ClipItems items = matching ? *matching : matching_items_for_kind(kind);
    const int pages = page_count(int(items.size()));
    const int page = std::clamp(page_index(kind), 0, pages - 1);
    page_indices[kind] = page;
    return items.mid(qsizetype(page) * page_size, page_size);
}

HistoryCounts ViewModel::counts()
{
    if (_count_cache_revision != static_cast<qint64>(store.revision)) {
        HistoryCounts fresh;
        for (const ClipItemPtr& item : store.items) {
            if (!item)
                continue;
            switch (item->kind) {
            case ClipKind::text:
                ++(item->category == CODE ? fresh.code_count : fresh.text_count);
                break;
            case ClipKind::image:
                ++fresh.image_count;
                break;
            case ClipKind::attachment:
                ++fresh.file_count;
                break;
            }
        }
        _count_cache = fresh;
        _count_cache_revision = static_cast<qint64>(store.revision);
    }
    return _count_cache;
}

QString ViewModel::footer_text(int total) const
{
    if (total > page_size) {
        const int page = page_index(current_kind);
        const int first = page * page_size + 1;
        const int last = std::min((page + 1) * page_size, total);
        return QStringLiteral("%1\u2013%2 из %3").arg(first).arg(last).arg(total);
    }
    return russian_count(total, QStringLiteral("элемент"), QStringLiteral("элемента"), QStringLiteral("элементов"));
}

QString ViewModel::tab_tool_tip(ViewKind kind)
{
    const HistoryCounts c = counts();
    switch (kind) {
    case ViewKind::all:
        return QStringLiteral("Всего элементов: %1").arg(store.items.size());
    case ViewKind::text:
        return QStringLiteral("Сохранено текстов: %1 \u00B7 код: %2")
            .arg(c.text_count + c.code_count)
            .arg(c.code_count);
    case ViewKind::image:
        return QStringLiteral("Сохранено изображений: %1").arg(c.image_count);
    case ViewKind::attachment:
        return QStringLiteral("Сохранено файлов: %1").arg(c.file_count);
    case ViewKind::favorite:
        break;
    }
    return view_kind_label(kind);
}

PageNavigationState ViewModel::navigation_for(int page, int total) const
{
    const int pages = page_count(total);
    PageNavigationState state;
    state.label = QStringLiteral("%1 / %2").arg(page + 1).arg(pages);
    state.previous_enabled = page > 0;
    state.next_enabled = page + 1 < pages;
    state.visible = pages > 1;
    return state;
}

void ViewModel::update_page_navigation(int total_count)
{
    _page_total_counts[current_kind] = total_count;
    const int page = std::clamp(page_index(current_kind), 0, page_count(total_count) - 1);
    page_indices[current_kind] = page;
    emit page_navigation_changed(navigation_for(page, total_count));
}

void ViewModel::queue_page_transition(int delta)
{
    if (!_page_total_counts.contains(current_kind))
        _page_total_counts[current_kind] = int(matching_items_for_kind(current_kind).size());
    const int total = _page_total_counts.value(current_kind);
    const int start = (_pending_page_kind == current_kind && _pending_page_target) ? *_pending_page_target
                                                                                   : page_index(current_kind);
    const int target = std::clamp(start + delta, 0, page_count(total) - 1);
    if (target == start)
        return;
    _pending_page_kind = current_kind;
    _pending_page_target = target;
    emit page_navigation_changed(navigation_for(target, total));
    page_transition_timer.start();
}

void ViewModel::apply_queued_page_transition()
{
    const std::optional<ViewKind> kind = std::exchange(_pending_page_kind, std::nullopt);
    const std::optional<int> target = std::exchange(_pending_page_target, std::nullopt);
    if (!kind || !target || *kind != current_kind)
        return;
    page_indices[*kind] = *target;
    emit scroll_to_top_requested();
    request_refresh();
}

void ViewModel::cancel_page_transition()
{
    page_transition_timer.stop();
    _pending_page_kind.reset();
    _pending_page_target.reset();
}

void ViewModel::set_filter_active(bool active)
{
    filter_active = active;
    emit filter_active_changed(active);
}

void ViewModel::switch_kind(ViewKind kind)
{
    cancel_page_transition();
    if (kind == current_kind) {
        if (content_type_filter != ALL) {
            content_type_filter = ALL;
            reset_page(kind);
            set_filter_active(false);
            request_refresh();
        }
        return;
    }
    current_kind = kind;
    content_type_filter = ALL;
    set_filter_active(false);
    emit search_visibility_changed();
    request_refresh();
    emit kind_switched(kind);
}

void ViewModel::set_view_mode(ViewMode mode)
{
    if (mode == view_mode)
        return;
    view_mode = mode;
    settings.set_view_mode(mode); // saved by the settings' own delayed save
    emit view_mode_changed(mode);
    request_refresh();
}

FilterMenuContents ViewModel::filter_menu_contents() const
{
    using Op = FilterMenuEntry::Operation;
    FilterMenuContents menu;
    menu.reset_label = QStringLiteral("Сбросить поиск и фильтр");
    const auto fixed = [](const QList<FilterOption>& options, const QString& current, Op operation) {
        QList<FilterMenuEntry> entries;
        for (const FilterOption& option : options)
            entries.append({option.label, option.value, option.value == current, operation});
        return entries;
    };
    if (current_kind == ViewKind::image) {
        menu.entries = fixed({{QStringLiteral("Все изображения"), ALL}, {QStringLiteral("Скриншоты"), SCREENSHOT},
                                 {QStringLiteral("Остальные"), REGULAR_IMAGE}},
            content_type_filter, Op::content_type);
    } else if (current_kind == ViewKind::text) {
        menu.entries = fixed(category_filter.options, current_category_value(), Op::category);
    } else if (current_kind == ViewKind::favorite) {
        menu.entries = fixed(favorite_filter.options, favorite_view_filter, Op::favorite);
    } else if (current_kind == ViewKind::attachment) {
        menu.entries = fixed({{QStringLiteral("Все файлы"), ALL}}, ALL, Op::content_type);
    } else {
        menu.entries = fixed({{QStringLiteral("Все записи"), ALL}, {QStringLiteral("Текст"), TEXT},
                                 {QStringLiteral("Код"), CODE}, {QStringLiteral("Изображения"), IMAGE},
                                 {QStringLiteral("Файлы"), ATTACHMENT}, {QStringLiteral("Избранное"), FAVORITE}},
            content_type_filter, Op::content_type);
        menu.submenu_title = QStringLiteral("Категории текста");
        menu.submenu_entries = fixed(category_filter.options, current_category_value(), Op::category);
    }
    return menu;
}

void ViewModel::set_content_type_filter(const QString& value)
{
    static const QStringList known = {ALL, CODE, TEXT, IMAGE, FAVORITE, ATTACHMENT, SCREENSHOT, REGULAR_IMAGE};
    if (!known.contains(value))
        return;
    cancel_page_transition();
    if (category_filter.current_index != 0) {
        category_filter.current_index = 0;
        emit option_lists_changed();
    }
    content_type_filter = value;
    std::optional<ViewKind> new_kind;
    if (value == CODE || value == TEXT)
        new_kind = ViewKind::text;
    else if (value == SCREENSHOT || value == REGULAR_IMAGE)
        new_kind = ViewKind::image;
    if (new_kind) {
        current_kind = *new_kind;
        emit current_kind_changed(*new_kind);
        emit search_visibility_changed();
    }
    reset_page(current_kind);
    set_filter_active(value != ALL);
    request_refresh();
}

void ViewModel::set_category_filter_from_menu(const QString& value)
{
    const int index = category_filter.index_of(value);
    if (index < 0)
        return;
    cancel_page_transition();
    content_type_filter = ALL;
    category_filter.current_index = index;
    emit option_lists_changed();
    reset_page(current_kind);
    set_filter_active(!value.isEmpty());
    request_refresh();
}

void ViewModel::set_favorite_filter_from_menu(const QString& value)
{
    const int index = favorite_filter.index_of(value);
    if (index < 0)
        return;
    cancel_page_transition();
    favorite_filter.current_index = index;
    emit option_lists_changed();
    favorite_view_filter = value;
    reset_page(current_kind);
    set_filter_active(value != ALL);
    request_refresh();
}

void ViewModel::reset_search_filter()
{
    cancel_page_transition();
    if (!_search_text.isEmpty()) {
        _search_text.clear();
        emit search_text_reset();
        schedule_search_refresh();
    }
    content_type_filter = ALL;
    set_category_index(0);
    reset_page(current_kind);
    set_filter_active(false);
    request_refresh();
}

void ViewModel::set_category_index(int index)
{
    if (index == category_filter.current_index || index < 0 || index >= category_filter.options.size())
        return;
    category_filter.current_index = index;
    emit option_lists_changed();
    on_category_filter_changed();
}

void ViewModel::set_favorite_index(int index)
{
    if (index == favorite_filter.current_index || index < 0 || index >= favorite_filter.options.size())
        return;
    favorite_filter.current_index = index;
    emit option_lists_changed();
    on_favorite_filter_changed();
}

void ViewModel::on_category_filter_changed()
{
    cancel_page_transition();
    reset_page(current_kind);
    request_refresh();
}

void ViewModel::on_favorite_filter_changed()
{
    const QString value = favorite_filter.current_value();
    favorite_view_filter = value.isEmpty() ? ALL : value;
    on_category_filter_changed();
}

void ViewModel::schedule_settings_save()
{
    settings.schedule_save();
}

void ViewModel::schedule_search_refresh()
{
    cancel_page_transition();
    reset_page(current_kind);
    search_refresh_timer.start();
}

void ViewModel::reset_for_owner_change()
{
    for (auto it = page_indices.begin(); it != page_indices.end(); ++it)
        it.value() = 0;
    _matching_items_cache_key.reset();
    _matching_items_cache.clear();
    _count_cache_revision = -1;
    _facts.clear();
    _facts_revision = -1;
}

} // namespace vexlo
