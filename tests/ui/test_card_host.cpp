// The virtualized page host and the view cache: cards exist only near the visible band, one update per
// turn of the event loop, columns by layout and mode; cached views come back with their scroll position,
// the least recently used view is destroyed but never the one on screen, and an account switch drops all.

#include "history/clip_item.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/virtualized_items_host.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vexlo;

namespace {

ClipItems text_items(int count, const QString& prefix = QStringLiteral("запись"))
{
    ClipItems items;
    for (int i = 0; i < count; ++i) {
        auto item = make_clip_item(ClipKind::text, QStringLiteral("%1 %2").arg(prefix).arg(i), 1'700'000'000 - i,
            QString(64, QLatin1Char('a' + i % 6)));
        item->storage_key = QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        items.append(item);
    }
    return items;
}

// A scroll area configured as the main window's, with a viewport of the given height.
struct MainScroll {
    QScrollArea scroll;
    explicit MainScroll(int viewport_height = 500)
    {
        scroll.setObjectName(QStringLiteral("historyScroll"));
        scroll.setWidgetResizable(true);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll.resize(340, viewport_height);
        scroll.show();
    }
    QScrollBar* bar() { return scroll.verticalScrollBar(); }
};

// Slots whose state is a card, by index.
QList<int> materialized(const VirtualizedItemsHost& host)
{
    QList<int> indices;
    const auto& slots_ = host.slot_records();
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].materialized)
            indices.append(int(i));
    return indices;
}

QList<int> range(int first, int last)
{
    QList<int> values;
    for (int i = first; i <= last; ++i)
        values.append(i);
    return values;
}

// The view state of a small main window, changed by the tests.
struct WindowState {
    ViewState state;
    QHash<ViewKind, ClipItems> pages;
    QHash<ViewKind, int> page_index;
    int cards_made = 0;
};

HistoryViewCache::Sources sources_for(WindowState& window, QScrollArea* scroll)
{
    HistoryViewCache::Sources sources;
    sources.scroll = scroll;
    sources.view_state = [&window](ViewKind kind) {
        ViewState state = window.state;
        state.page_index = window.page_index.value(kind);
        return state;
    };
    sources.page_items = [&window](ViewKind kind) { return window.pages.value(kind); };
    sources.item_key = [](const ClipItem& item) { return item.storage_key; };
    sources.sync_status = [](const ClipItem&) { return QStringLiteral("локально"); };
    sources.card_factory = [&window](const ClipItemPtr& item) -> QWidget* {
        ++window.cards_made;
        return new ClipCard(item, true, false, false, window.state.view_mode, window.state.theme, std::nullopt, {});
    };
    return sources;
}

// What the window's refresh does with the card host.
CardHostView show_view(HistoryViewCache& cache, MainScroll& main, WindowState& window, ViewKind kind)
{
    const int value = main.bar()->value();
    const CardHostView view = cache.cached_items_host(kind, window.pages.value(kind));
    cache.replace_scroll_widget_preserving_position(&main.scroll, view.host, value, view.key);
    return view;
}

} // namespace

class TestCardHost : public QObject {
    Q_OBJECT

private slots:
    void list_slots_follow_the_scroll_position();
    void one_update_per_turn();
    void grid_columns_data();
    void grid_columns();
    void cache_hit_on_switching_back();
    void refresh_without_change_keeps_the_position();
    void thirteen_views_drop_the_least_recently_used();
    void shown_view_is_never_trimmed();
    void key_follows_what_the_view_shows();
    void empty_page_shows_the_empty_state();
    void account_switch_drops_every_view();
};

void TestCardHost::list_slots_follow_the_scroll_position()
{
    MainScroll main(500);
    int made = 0;
    const CardLayoutMetrics metrics = card_layout_metrics(false, ViewMode::list);
    auto* host = new VirtualizedItemsHost(
        text_items(24), &main.scroll,
        [&made](const ClipItemPtr&) -> QWidget* {
            ++made;
            return new QFrame;
        },
        metrics.columns, metrics.spacing, metrics.margins, [](const ClipItem&) { return 90; });
    main.scroll.setWidget(host);
    QCOMPARE(main.scroll.viewport()->height(), 500);

    // Slot i starts at 7 + 98 i: at the top, the slots that start within 1000 px hold cards.
    QTRY_COMPARE(materialized(*host), range(0, 10));
    QCOMPARE(made, 11);
    const int maximum = main.bar()->maximum();
    QCOMPARE(maximum, 7 + 24 * 90 + 23 * 8 + 10 - 500);
    for (const auto& slot : host->slot_records()) {
        QCOMPARE(slot.widget->height(), 90);
        if (!slot.materialized)
            QCOMPARE(slot.widget->objectName(), QStringLiteral("virtualCardPlaceholder"));
    }

    // At the bottom the lower cards exist; those more than two heights above are released.
    main.bar()->setValue(maximum);
    QTRY_VERIFY(materialized(*host).contains(23));
    // Slots 11 and 12 lie between the bands: they keep their placeholders.
    QCOMPARE(materialized(*host), range(8, 10) + range(13, 23));
    QCOMPARE(host->cards_released(), 8);
    QCOMPARE(main.bar()->maximum(), maximum); // slots keep their heights: the range never moves

    // Back at the top only the cards more than 1000 px below the visible band go.
    main.bar()->setValue(0);
    QTRY_VERIFY(materialized(*host).contains(0));
    QCOMPARE(materialized(*host), range(0, 10) + range(13, 15));
    QCOMPARE(host->cards_released(), 16);
    QCOMPARE(host->cards_created(), 11 + 11 + 8);
    QCOMPARE(made, host->cards_created());

    // A small move keeps everything as it is.
    const int created = host->cards_created();
    main.bar()->setValue(60);
    QTRY_VERIFY(!host->update_scheduled());
    QCOMPARE(host->cards_created(), created);
    QCOMPARE(materialized(*host), range(0, 10) + range(13, 15));

    // Cards sit where their slots are.
    const auto& slot5 = host->slot_records()[5];
    QCOMPARE(slot5.widget->geometry().top(), 7 + 5 * 98);
}

void TestCardHost::one_update_per_turn()
{
    MainScroll main(300);
    const CardLayoutMetrics metrics = card_layout_metrics(false, ViewMode::list);
    auto* host = new VirtualizedItemsHost(
        text_items(24), &main.scroll, [](const ClipItemPtr&) -> QWidget* { return new QFrame; }, metrics.columns,
        metrics.spacing, metrics.margins, [](const ClipItem&) { return 90; });
    main.scroll.setWidget(host);
    QTRY_VERIFY(host->updates_run() > 0);
    QTRY_VERIFY(!host->update_scheduled());
    const int before = host->updates_run();
    for (int i = 1; i <= 10; ++i) {
        main.bar()->setValue(i * 40);
        host->schedule_visible_update();
    }
    QVERIFY(host->update_scheduled());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(host->updates_run(), before + 1);

    // A host that is not the scroll area's widget (a cached view) does nothing.
    auto* other = new QWidget;
    main.scroll.takeWidget();
    main.scroll.setWidget(other);
    const int created = host->cards_created();
    host->update_visible_cards();
    QCOMPARE(host->cards_created(), created);
    delete host;
}

void TestCardHost::grid_columns_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("left_margin");
    QTest::newRow("compact grid") << false << QStringLiteral("grid") << 2 << 6 << 9;
    QTest::newRow("expanded grid") << true << QStringLiteral("grid") << 3 << 8 << 14;
    QTest::newRow("compact list") << false << QStringLiteral("list") << 1 << 8 << 9;
    QTest::newRow("expanded list") << true << QStringLiteral("list") << 1 << 8 << 14;
}

void TestCardHost::grid_columns()
{
    QFETCH(bool, expanded);
    QFETCH(QString, mode);
    QFETCH(int, columns);
    QFETCH(int, spacing);
    QFETCH(int, left_margin);
    const CardLayoutMetrics metrics = card_layout_metrics(expanded, parse_view_mode(mode).value());
    QCOMPARE(metrics.columns, columns);
    QCOMPARE(metrics.spacing, spacing);
    QCOMPARE(metrics.margins, QMargins(left_margin, 7, left_margin, 10));

    MainScroll main(600);
    main.scroll.resize(expanded ? 600 : 320, 600);
    auto* host = new VirtualizedItemsHost(
        text_items(7), &main.scroll, [](const ClipItemPtr&) -> QWidget* { return new QFrame; }, metrics.columns,
        metrics.spacing, metrics.margins, [](const ClipItem& item) { return item.content.endsWith('0') ? 170 : 90; });
    main.scroll.setWidget(host);
    QTRY_COMPARE(host->materialized_count(), 7);
    const auto& slot_list = host->slot_records();
    QSet<int> xs;
    for (size_t i = 0; i < slot_list.size(); ++i) {
        QCOMPARE(slot_list[i].layout, slot_list[i % size_t(columns)].layout);
        xs.insert(slot_list[i].widget->x());
    }
    QCOMPARE(xs.size(), columns);
    if (columns > 1) {
        // The columns are stacked on their own: the card under a short neighbour of a tall one sits higher.
        QCOMPARE(slot_list[1].widget->y(), 7);
        QCOMPARE(slot_list[size_t(columns) + 1].widget->y(), 7 + 90 + spacing);
    }
}

void TestCardHost::cache_hit_on_switching_back()
{
    MainScroll main(500);
    WindowState window;
    window.state.view_mode = ViewMode::list;
    window.pages[ViewKind::all] = text_items(24, QStringLiteral("все"));
    window.pages[ViewKind::text] = text_items(20, QStringLiteral("текст"));
    HistoryViewCache cache(sources_for(window, &main.scroll));

    const CardHostView all = show_view(cache, main, window, ViewKind::all);
    QCOMPARE(cache.shown_host(), all.host);
    QTRY_VERIFY(window.cards_made > 0);
    main.bar()->setValue(700);
    QTRY_VERIFY(static_cast<VirtualizedItemsHost*>(all.host)->slot_records()[12].materialized);

    // "Текст": a new view, starting where the old one was.
    const CardHostView text = show_view(cache, main, window, ViewKind::text);
    QVERIFY(text.host != all.host);
    QCOMPARE(main.bar()->value(), 700);
    QCOMPARE(cache.remembered_position(all.key), 700);
    QVERIFY(!all.host->isVisible());
    main.bar()->setValue(100);

    // Back to "Все": the same widgets, at 700, built no card.
    QTRY_VERIFY(!static_cast<VirtualizedItemsHost*>(text.host)->update_scheduled());
    const int cards_before = window.cards_made;
    const CardHostView again = show_view(cache, main, window, ViewKind::all);
    QCOMPARE(again.host, all.host);
    QCOMPARE(again.key, all.key);
    QCOMPARE(cache.hosts_built(), 2);
    QCOMPARE(main.bar()->value(), 700);
    QCOMPARE(main.scroll.widget()->y(), -700); // placed for its scroll value
    QCOMPARE(all.host->parentWidget(), main.scroll.widget()); // views never change their parent
    QTRY_VERIFY(!static_cast<VirtualizedItemsHost*>(all.host)->update_scheduled());
    QCOMPARE(window.cards_made, cards_before);
    QCOMPARE(cache.remembered_position(text.key), 100);
}

void TestCardHost::refresh_without_change_keeps_the_position()
{
    MainScroll main(500);
    WindowState window;
    window.state.view_mode = ViewMode::list;
    window.pages[ViewKind::all] = text_items(24);
    window.pages[ViewKind::image] = text_items(24, QStringLiteral("картинка"));
    HistoryViewCache cache(sources_for(window, &main.scroll));
    show_view(cache, main, window, ViewKind::all);
    main.bar()->setValue(400);
    show_view(cache, main, window, ViewKind::image);
    show_view(cache, main, window, ViewKind::all);
    QCOMPARE(main.bar()->value(), 400);

    // The user scrolls on; a refresh that changes nothing leaves the view where the user put it.
    main.bar()->setValue(900);
    show_view(cache, main, window, ViewKind::all);
    QCOMPARE(main.bar()->value(), 900);
    QVERIFY(!cache.remembered_position(cache.active_view_key().value()));
}

void TestCardHost::thirteen_views_drop_the_least_recently_used()
{
    MainScroll main(500);
    WindowState window;
    window.pages[ViewKind::all] = text_items(3);
    HistoryViewCache cache(sources_for(window, &main.scroll));
    QList<QPointer<QWidget>> hosts;
    QStringList keys;
    for (int page = 0; page < 13; ++page) {
        window.page_index[ViewKind::all] = page;
        const CardHostView view = show_view(cache, main, window, ViewKind::all);
        hosts.append(view.host);
        keys.append(view.key);
    }
    QCOMPARE(cache.size(), 12);
    QVERIFY(hosts[0].isNull());
    QVERIFY(!cache.contains(keys[0]));
    QVERIFY(!cache.remembered_position(keys[0]));
    for (int i = 1; i < 13; ++i)
        QVERIFY(!hosts[i].isNull());
    QCOMPARE(cache.shown_host(), hosts[12].data());
}

void TestCardHost::shown_view_is_never_trimmed()
{
    MainScroll main(500);
    WindowState window;
    window.pages[ViewKind::all] = text_items(3);
    HistoryViewCache cache(sources_for(window, &main.scroll));
    const CardHostView shown = show_view(cache, main, window, ViewKind::all);
    QPointer<QWidget> shown_host = shown.host;
    // Twelve more views are built but not shown: the one on screen becomes the least recently used.
    QList<QPointer<QWidget>> built;
    for (int page = 1; page <= 12; ++page) {
        window.page_index[ViewKind::all] = page;
        built.append(cache.cached_items_host(ViewKind::all, window.pages[ViewKind::all]).host);
    }
    QCOMPARE(cache.size(), 12);
    QVERIFY(!shown_host.isNull());
    QCOMPARE(cache.shown_host(), shown_host.data());
    QVERIFY(built[0].isNull()); // the next least recently used went instead
    for (int i = 1; i < 12; ++i)
        QVERIFY(!built[i].isNull());
}

void TestCardHost::key_follows_what_the_view_shows()
{
    MainScroll main(500);
    WindowState window;
    const ClipItems items = text_items(4);
    HistoryViewCache cache(sources_for(window, &main.scroll));
    const QString base = cache.view_cache_key(ViewKind::all, items);
    QCOMPARE(cache.view_cache_key(ViewKind::all, items), base);

    auto differs = [&](auto change) {
        WindowState saved = window;
        change();
        const bool result = cache.view_cache_key(ViewKind::all, items) != base;
        window.state = saved.state;
        return result;
    };
    QVERIFY(differs([&] { window.state.selected_keys = {items[1]->storage_key}; }));
    QVERIFY(differs([&] { window.state.theme = Theme::light; }));
    QVERIFY(differs([&] { window.state.view_mode = ViewMode::list; }));
    QVERIFY(differs([&] { window.state.search_text = QStringLiteral("abc"); }));
    QVERIFY(differs([&] { window.state.selection_mode = true; }));
    QVERIFY(differs([&] { window.state.expanded_layout = true; }));
    QVERIFY(cache.view_cache_key(ViewKind::text, items) != base);
    // The order of the selection does not matter; the items' shown fields do.
    window.state.selected_keys = {items[0]->storage_key, items[2]->storage_key};
    const QString selected = cache.view_cache_key(ViewKind::all, items);
    window.state.selected_keys = {items[2]->storage_key, items[0]->storage_key};
    QCOMPARE(cache.view_cache_key(ViewKind::all, items), selected);
    window.state.selected_keys.clear();
    items[3]->is_favorite = true;
    QVERIFY(cache.view_cache_key(ViewKind::all, items) != base);
    items[3]->is_favorite = false;
    items[3]->server_id = QStringLiteral("srv-1");
    QVERIFY(cache.view_cache_key(ViewKind::all, items) != base);
    items[3]->server_id.clear();

    // Clearing a search returns to the cached unfiltered view.
    window.pages[ViewKind::all] = items;
    const CardHostView plain = show_view(cache, main, window, ViewKind::all);
    window.state.search_text = QStringLiteral("запись 1");
    window.pages[ViewKind::all] = ClipItems {items[1]};
    show_view(cache, main, window, ViewKind::all);
    window.state.search_text.clear();
    window.pages[ViewKind::all] = items;
    QCOMPARE(show_view(cache, main, window, ViewKind::all).host, plain.host);
    QCOMPARE(cache.hosts_built(), 2);
}

void TestCardHost::empty_page_shows_the_empty_state()
{
    MainScroll main(500);
    WindowState window;
    HistoryViewCache cache(sources_for(window, &main.scroll));
    const CardHostView view = show_view(cache, main, window, ViewKind::favorite);
    QCOMPARE(view.host->objectName(), QStringLiteral("content"));
    QVERIFY(!qobject_cast<VirtualizedItemsHost*>(view.host));
    QVERIFY(view.host->findChild<QWidget*>(QStringLiteral("emptyTitle")));
    QVERIFY(!view.host->findChild<QWidget*>(QStringLiteral("virtualCardPlaceholder")));
}

void TestCardHost::account_switch_drops_every_view()
{
    MainScroll main(500);
    WindowState window;
    window.pages[ViewKind::all] = text_items(5);
    window.pages[ViewKind::text] = text_items(5, QStringLiteral("t"));
    HistoryViewCache cache(sources_for(window, &main.scroll));
    QPointer<QWidget> first = show_view(cache, main, window, ViewKind::text).host;
    main.bar()->setValue(50);
    QPointer<QWidget> shown = show_view(cache, main, window, ViewKind::all).host;

    const QList<QPointer<QWidget>> dropped = cache.reset_for_account_switch();
    QCOMPARE(dropped.size(), 2);
    QCOMPARE(cache.size(), 0);
    QVERIFY(!cache.active_view_key());
    QVERIFY(!shown.isNull()); // still on screen until the refresh replaces it

    window.pages[ViewKind::all] = text_items(2, QStringLiteral("другой"));
    QPointer<QWidget> fresh = show_view(cache, main, window, ViewKind::all).host;
    cache.destroy_dropped_hosts(dropped);
    QVERIFY(first.isNull());
    QTRY_VERIFY(shown.isNull());
    QCOMPARE(cache.shown_host(), fresh.data());
}

QTEST_MAIN(TestCardHost)
#include "test_card_host.moc"
