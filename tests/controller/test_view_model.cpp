#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "controller/view_model.h"
#include "view_model_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::add_entry;
using vexlo::test::digests_of;

class TestViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<vexlo::test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<ViewModel> _view;

    // A small mixed history, newest first.
    void fill_mixed()
    {
        HistoryStore& s = *_store;
        add_entry(s, "f1", "attachment", "/data/files/report.pdf", 160, "other", false, 0, "Report.pdf");
        add_entry(s, "img2", "image", "/data/images/a1.png", 150, "other", false, 0, "Кот.PNG");
        add_entry(s, "img1", "image", "/data/images/Sunset_Beach.png", 140, "screenshot");
        add_entry(s, "p1", "text", "+7 900 123-45-67", 130, "phone");
        add_entry(s, "c1", "text", "int main() { return 0; }", 120, "code");
        add_entry(s, "t2", "text", "Привет Мир", 110);
        add_entry(s, "t1", "text", "Hello World", 100);
        add_entry(s, "fav_code", "text", "SELECT 1", 95, "code", true, 180);
        add_entry(s, "fav_text", "text", "favourite note", 90, "other", true, 200);
        add_entry(s, "fav_image", "image", "/data/images/b.png", 170, "other", true, 0);
        s.save();
    }

    void fill_texts(int count)
    {
        for (int i = 0; i < count; ++i)
            add_entry(*_store, QStringLiteral("d%1").arg(i, 4, 10, QLatin1Char('0')), "text",
                QStringLiteral("entry %1").arg(i), 10000 - i);
        _store->save();
    }

private slots:
    void init()
    {
        _home = std::make_unique<vexlo::test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _store = std::make_unique<HistoryStore>();
        _view = std::make_unique<ViewModel>(*_store, *_settings);
    }

    void cleanup()
    {
        _view.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void matching_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content_type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("favorite_filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const QStringList all = {"fav_image", "f1", "img2", "img1", "p1", "c1", "t2", "t1", "fav_code", "fav_text"};
        QTest::newRow("all") << "all"
                             << "all"
                             << ""
                             << "all"
                             << "" << all;
        QTest::newRow("text kind holds code") << "text"
                                              << "all"
                                              << ""
                                              << "all"
                                              << "" << QStringList {"p1", "c1", "t2", "t1", "fav_code", "fav_text"};
        QTest::newRow("image kind") << "image"
                                    << "all"
                                    << ""
                                    << "all"
                                    << "" << QStringList {"fav_image", "img2", "img1"};
        QTest::newRow("attachment kind") << "attachment"
                                         << "all"
                                         << ""
                                         << "all"
                                         << "" << QStringList {"f1"};
        QTest::newRow("favorites by favourite time") << "favorite"
                                                     << "all"
                                                     << ""
                                                     << "all"
                                                     << "" << QStringList {"fav_text", "fav_code", "fav_image"};
        QTest::newRow("content text excludes code") << "all"
                                                    << "text"
                                                    << ""
                                                    << "all"
                                                    << "" << QStringList {"p1", "t2", "t1", "fav_text"};
        QTest::newRow("content code") << "all"
                                      << "code"
                                      << ""
                                      << "all"
                                      << "" << QStringList {"c1", "fav_code"};
        QTest::newRow("content image") << "all"
                                       << "image"
                                       << ""
                                       << "all"
                                       << "" << QStringList {"fav_image", "img2", "img1"};
        QTest::newRow("content attachment") << "all"
                                            << "attachment"
                                            << ""
                                            << "all"
                                            << "" << QStringList {"f1"};
        QTest::newRow("content screenshot") << "image"
                                            << "screenshot"
                                            << ""
                                            << "all"
                                            << "" << QStringList {"img1"};
        QTest::newRow("content regular image") << "image"
                                               << "regular_image"
                                               << ""
                                               << "all"
                                               << "" << QStringList {"fav_image", "img2"};
        QTest::newRow("content favourite in all") << "all"
                                                  << "favorite"
                                                  << ""
                                                  << "all"
                                                  << "" << QStringList {"fav_image", "fav_code", "fav_text"};
        QTest::newRow("category phone in all drops files") << "all"
                                                           << "all"
                                                           << "phone"
                                                           << "all"
                                                           << "" << QStringList {"p1"};
        QTest::newRow("category code in text") << "text"
                                               << "all"
                                               << "code"
                                               << "all"
                                               << "" << QStringList {"c1", "fav_code"};
        QTest::newRow("category ignored in images") << "image"
                                                    << "all"
                                                    << "phone"
                                                    << "all"
                                                    << "" << QStringList {"fav_image", "img2", "img1"};
        QTest::newRow("category ignored in files") << "attachment"
                                                   << "all"
                                                   << "phone"
                                                   << "all"
                                                   << "" << QStringList {"f1"};
        QTest::newRow("category in favourites") << "favorite"
                                                << "all"
                                                << "code"
                                                << "all"
                                                << "" << QStringList {"fav_code"};
        QTest::newRow("favourite sub-filter text") << "favorite"
                                                   << "all"
                                                   << ""
                                                   << "text"
                                                   << "" << QStringList {"fav_text"};
        QTest::newRow("favourite sub-filter code") << "favorite"
                                                   << "all"
                                                   << ""
                                                   << "code"
                                                   << "" << QStringList {"fav_code"};
        QTest::newRow("favourite sub-filter image") << "favorite"
                                                    << "all"
                                                    << ""
                                                    << "image"
                                                    << "" << QStringList {"fav_image"};
        QTest::newRow("favourite sub-filter ignored elsewhere")
            << "text"
            << "all"
            << ""
            << "image"
            << "" << QStringList {"p1", "c1", "t2", "t1", "fav_code", "fav_text"};
        QTest::newRow("search latin capitals") << "all"
                                               << "all"
                                               << ""
                                               << "all"
                                               << "HELLO" << QStringList {"t1"};
        QTest::newRow("search cyrillic capitals") << "all"
                                                  << "all"
                                                  << ""
                                                  << "all"
                                                  << "  ПРИВЕТ " << QStringList {"t2"};
        QTest::newRow("search only spaces") << "all"
                                            << "all"
                                            << ""
                                            << "all"
                                            << "   " << all;
        QTest::newRow("search image by stored file name") << "all"
                                                          << "all"
                                                          << ""
                                                          << "all"
                                                          << "sunset" << QStringList {"img1"};
        QTest::newRow("search original name first") << "image"
                                                    << "all"
                                                    << ""
                                                    << "all"
                                                    << "кот.png" << QStringList {"img2"};
        QTest::newRow("search not in folders") << "all"
                                               << "all"
                                               << ""
                                               << "all"
                                               << "images" << QStringList {};
        QTest::newRow("search attachment") << "attachment"
                                           << "all"
                                           << ""
                                           << "all"
                                           << "REPORT" << QStringList {"f1"};
        QTest::newRow("search is a plain substring") << "all"
                                                     << "all"
                                                     << ""
                                                     << "all"
                                                     << "o w" << QStringList {"t1"};
    }

    void matching()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content_type);
        QFETCH(QString, category);
        QFETCH(QString, favorite_filter);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        fill_mixed();
        _view->current_kind = parse_view_kind(kind).value();
        _view->content_type_filter = content_type;
        _view->category_filter.current_index = _view->category_filter.index_of(category);
        QVERIFY(_view->category_filter.current_index >= 0);
        _view->favorite_view_filter = favorite_filter;
        _view->set_search_text(search);
        QCOMPARE(digests_of(_view->matching_items_for_kind(parse_view_kind(kind).value())), expected);
    }

    void search_folds_like_unicode_lower_casing_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("yo") << "Ёлка у ЁЖИКА"
                            << "ёжика" << true;
        QTest::newRow("cyrillic extended") << "ЂЉЊЋ"
                                           << "ђљњћ" << true;
        QTest::newRow("latin mixed") << "Hello WORLD"
                                     << "o wor" << true;
        QTest::newRow("greek falls back") << "ΣΟΦΊΑ"
                                          << "σοφία" << true;
        QTest::newRow("accented latin") << "CAFÉ CRÈME"
                                        << "café crème" << true;
        QTest::newRow("lower case search needs lower text") << "ПРИВЕТ"
                                                            << "ПРИВЕТ" << true;
        QTest::newRow("no match") << "Привет"
                                  << "пока" << false;
        QTest::newRow("digits and symbols") << "A-1_Б/2"
                                            << "a-1_б/2" << true;
    }

    void search_folds_like_unicode_lower_casing()
    {
        QFETCH(QString, content);
        QFETCH(QString, search);
        QFETCH(bool, found);
        add_entry(*_store, "x", "text", content, 1);
        _store->save();
        _view->set_search_text(search);
        QCOMPARE(_view->matching_items_for_kind(ViewKind::all).size() == 1, found);
        QCOMPARE(content.toLower().contains(search.toLower()), found); // the rule the matching follows
    }

    void in_place_changes_are_seen_after_save()
    {
        fill_mixed();
        _view->set_search_text("hello");
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::all)), QStringList {"t1"});
        ClipItemPtr t2 = _store->items[5];
        QCOMPARE(t2->digest, QStringLiteral("t2"));
        t2->content += QStringLiteral(" HELLO"); // edited in place, then saved
        _store->items.prepend(make_clip_item(ClipKind::text, "hello again", 999, "new"));
        _store->items.move(3, 8); // and a move inside the list
        _store->items[2]->category = "screenshot";
        _store->save();
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::all)), (QStringList {"new", "t2", "t1"}));
        _view->set_search_text(QString());
        _view->content_type_filter = "screenshot";
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::image)), (QStringList {"img2", "img1"}));
        _store->items[2]->is_favorite = true;
        _store->save();
        _view->content_type_filter = "favorite";
        QCOMPARE(int(_view->matching_items_for_kind(ViewKind::all).size()), 4);
    }

    void front_insertions_keep_facts_but_see_edits()
    {
        fill_texts(30);
        _view->set_search_text("entry 2");
        QCOMPARE(int(_view->matching_items_for_kind(ViewKind::all).size()), 11); // entry 2, 20..29
        _store->items[3]->content = QStringLiteral("entry 2 rewritten"); // edited, then new clips in front
        _store->items[3]->created = 20000; // and moves in time
        _store->items.prepend(make_clip_item(ClipKind::text, "entry 2 new", 30000, "n1"));
        _store->items.removeLast(); // the oldest drops out
        _store->save();
        const QStringList found = digests_of(_view->matching_items_for_kind(ViewKind::all));
        QCOMPARE(found.size(), 12); // + the new clip, + the rewritten entry, - the dropped one
        QCOMPARE(found.mid(0, 3), (QStringList {"n1", "d0003", "d0002"}));
        QVERIFY(!found.contains("d0029"));
    }

    void favourite_sort_ties()
    {
        // Same favourite time: creation time decides, then server id (or digest) as text, all descending.
        add_entry(*_store, "aaa", "text", "x", 50, "other", true, 300);
        add_entry(*_store, "bbb", "text", "y", 60, "other", true, 300);
        add_entry(*_store, "ccc", "text", "z", 60, "other", true, 300)->server_id = "zz";
        add_entry(*_store, "ddd", "text", "w", 500, "other", true, 0);
        _store->save();
        QCOMPARE(
            digests_of(_view->matching_items_for_kind(ViewKind::favorite)), (QStringList {"ddd", "ccc", "bbb", "aaa"}));
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::all)), (QStringList {"ddd", "ccc", "bbb", "aaa"}));
    }

    void paging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("page_items");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("navigation_visible");
        QTest::addColumn<bool>("previous_enabled");
        QTest::addColumn<bool>("next_enabled");

        QTest::newRow("empty") << 0 << 0 << 0 << "0 элементов"
                               << "1 / 1" << false << false << false;
        QTest::newRow("24 is one page") << 24 << 0 << 24 << "24 элемента"
                                        << "1 / 1" << false << false << false;
        QTest::newRow("25 first page") << 25 << 0 << 24 << "1\u201324 из 25"
                                       << "1 / 2" << true << false << true;
        QTest::newRow("25 second page") << 25 << 1 << 1 << "25\u201325 из 25"
                                        << "2 / 2" << true << true << false;
        QTest::newRow("past the end is clamped") << 30 << 7 << 6 << "25\u201330 из 30"
                                                 << "2 / 2" << true << true << false;
        QTest::newRow("middle page") << 60 << 1 << 24 << "25\u201348 из 60"
                                     << "2 / 3" << true << true << true;
    }

    void paging()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, page_items);
        fill_texts(count);
        _view->page_indices[ViewKind::all] = page;
        const ClipItems matching = _view->matching_items_for_kind(ViewKind::all);
        const ClipItems items = _view->page_items_for_kind(ViewKind::all, matching);
        QCOMPARE(int(items.size()), page_items);
        if (page_items > 0)
            QCOMPARE(items.first()->digest, matching[_view->page_index(ViewKind::all) * 24]->digest);
        QSignalSpy navigation(_view.get(), &ViewModel::page_navigation_changed);
        _view->update_page_navigation(int(matching.size()));
        QTEST(_view->footer_text(int(matching.size())), "footer");
        QCOMPARE(navigation.size(), 1);
        const auto state = navigation[0][0].value<PageNavigationState>();
        QTEST(state.label, "label");
        QTEST(state.visible, "navigation_visible");
        QTEST(state.previous_enabled, "previous_enabled");
        QTEST(state.next_enabled, "next_enabled");
    }

    void quick_page_clicks_render_once()
    {
        fill_texts(60);
        _view->update_page_navigation(60);
        QSignalSpy refreshes(_view.get(), &ViewModel::refresh_requested);
        QSignalSpy navigation(_view.get(), &ViewModel::page_navigation_changed);
        QSignalSpy to_top(_view.get(), &ViewModel::scroll_to_top_requested);
        _view->next_page();
        _view->next_page();
        _view->next_page(); // past the last page: nothing
        QCOMPARE(navigation.size(), 2);
        QCOMPARE(navigation.last()[0].value<PageNavigationState>().label, QStringLiteral("3 / 3"));
        QVERIFY(!navigation.last()[0].value<PageNavigationState>().next_enabled);
        QCOMPARE(_view->page_index(ViewKind::all), 0); // nothing rendered yet
        QTRY_COMPARE(refreshes.size(), 1);
        QCOMPARE(_view->page_index(ViewKind::all), 2);
        QCOMPARE(to_top.size(), 1);
        QTest::qWait(100);
        QCOMPARE(refreshes.size(), 1);
    }

    void queued_page_dropped_after_tab_switch()
    {
        fill_texts(60);
        _view->update_page_navigation(60);
        _view->next_page();
        _view->current_kind = ViewKind::text; // another kind became current without cancelling
        QSignalSpy refreshes(_view.get(), &ViewModel::refresh_requested);
        _view->apply_queued_page_transition();
        QCOMPARE(refreshes.size(), 0);
        QCOMPARE(_view->page_index(ViewKind::all), 0);
    }

    void search_typing_coalesces()
    {
        fill_texts(30);
        _view->page_indices[ViewKind::all] = 1;
        QSignalSpy refreshes(_view.get(), &ViewModel::refresh_requested);
        for (const char* text : {"e", "en", "ent"})
            _view->set_search_text(QString::fromUtf8(text));
        QCOMPARE(_view->page_index(ViewKind::all), 0);
        QTRY_COMPARE(refreshes.size(), 1);
        QTest::qWait(80);
        QCOMPARE(refreshes.size(), 1);
    }

    void memo_by_revision()
    {
        fill_mixed();
        _view->matching_items_for_kind(ViewKind::all);
        _view->matching_items_for_kind(ViewKind::all);
        QCOMPARE(_view->matching_cache_misses(), 1);
        QCOMPARE(_view->matching_cache_hits(), 1);
        _view->matching_items_for_kind(ViewKind::text); // another key misses
        QCOMPARE(_view->matching_cache_misses(), 2);
        _store->items.removeFirst();
        _store->save(); // a new revision misses even with the same filters
        QCOMPARE(int(_view->matching_items_for_kind(ViewKind::text).size()), 6);
        QCOMPARE(int(_view->matching_items_for_kind(ViewKind::all).size()), 9);
        QCOMPARE(_view->matching_cache_misses(), 4);
        _view->set_search_text("  "); // trims to the same key
        _view->matching_items_for_kind(ViewKind::all);
        QCOMPARE(_view->matching_cache_hits(), 2);
        const HistoryCounts counts = _view->counts();
        QCOMPARE(counts.text_count, 4);
        QCOMPARE(counts.code_count, 2);
        QCOMPARE(counts.image_count, 3);
        QCOMPARE(counts.file_count, 0);
        QCOMPARE(_view->tab_tool_tip(ViewKind::text), QStringLiteral("Сохранено текстов: 6 \u00B7 код: 2"));
        QCOMPARE(_view->tab_tool_tip(ViewKind::all), QStringLiteral("Всего элементов: 9"));
        QCOMPARE(_view->tab_tool_tip(ViewKind::favorite), QStringLiteral("Избранное"));
        _view->reset_for_owner_change();
        _view->matching_items_for_kind(ViewKind::all);
        QCOMPARE(_view->matching_cache_misses(), 5);
    }

    void menu_moves_between_tabs()
    {
        fill_mixed();
        QSignalSpy kinds(_view.get(), &ViewModel::current_kind_changed);
        _view->set_content_type_filter("text");
        QCOMPARE(_view->current_kind, ViewKind::text);
        QCOMPARE(kinds.size(), 1);
        QVERIFY(_view->filter_active);
        QCOMPARE(
            digests_of(_view->matching_items_for_kind(ViewKind::text)), (QStringList {"p1", "t2", "t1", "fav_text"}));
        _view->set_content_type_filter("code");
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::text)), (QStringList {"c1", "fav_code"}));
        _view->switch_kind(ViewKind::text); // clicking the current tab shows both again
        QCOMPARE(_view->content_type_filter, QStringLiteral("all"));
        QVERIFY(!_view->filter_active);
        QCOMPARE(int(_view->matching_items_for_kind(ViewKind::text).size()), 6);

        _view->switch_kind(ViewKind::all);
        _view->set_content_type_filter("image"); // narrows "all" in place
        QCOMPARE(_view->current_kind, ViewKind::all);
        _view->set_category_filter_from_menu("phone"); // a category resets the content type
        QCOMPARE(_view->content_type_filter, QStringLiteral("all"));
        QCOMPARE(digests_of(_view->matching_items_for_kind(ViewKind::all)), QStringList {"p1"});
        _view->set_content_type_filter("attachment"); // a content type resets the category
        QCOMPARE(_view->current_category_value(), QString());
        _view->set_content_type_filter("bogus");
        _view->set_category_filter_from_menu("bogus");
        _view->set_favorite_filter_from_menu("bogus");
        QCOMPARE(_view->content_type_filter, QStringLiteral("attachment"));
    }

    void tab_switch_keeps_search_category_and_pages()
    {
        fill_texts(30);
        _view->page_indices[ViewKind::text] = 1;
        _view->set_category_filter_from_menu("phone");
        _view->set_search_text("x");
        _view->content_type_filter = "favorite";
        QSignalSpy switched(_view.get(), &ViewModel::kind_switched);
        _view->switch_kind(ViewKind::text);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(_view->content_type_filter, QStringLiteral("all"));
        QCOMPARE(_view->current_category_value(), QStringLiteral("phone"));
        QCOMPARE(_view->search_text(), QStringLiteral("x"));
        QCOMPARE(_view->page_index(ViewKind::text), 1);
    }

    void reset_keeps_favourite_sub_filter()
    {
        fill_mixed();
        _view->switch_kind(ViewKind::favorite);
        _view->set_favorite_filter_from_menu("code");
        QVERIFY(_view->filter_active);
        _view->set_search_text("select");
        _view->category_filter.current_index = 4;
        QSignalSpy cleared(_view.get(), &ViewModel::search_text_reset);
        _view->reset_search_filter();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(_view->search_text(), QString());
        QCOMPARE(_view->category_filter.current_index, 0);
        QCOMPARE(_view->content_type_filter, QStringLiteral("all"));
        QCOMPARE(_view->favorite_view_filter, QStringLiteral("code"));
        QVERIFY(!_view->filter_active);
    }

    void filter_menu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("submenu");
        QTest::newRow("all") << "all" << QStringList {"Все записи", "Текст", "Код", "Изображения", "Файлы", "Избранное"}
                             << "Все записи" << true;
        QTest::newRow("text") << "text"
                              << QStringList {"Все", "Телефоны", "Email", "Ссылки", "Код", "Длинный", "Имена", "Адреса"}
                              << "Все" << false;
        QTest::newRow("image") << "image" << QStringList {"Все изображения", "Скриншоты", "Остальные"}
                               << "Все изображения" << false;
        QTest::newRow("favorite") << "favorite" << QStringList {"Все", "Текст", "Код", "Картинки", "Файлы"} << "Все"
                                  << false;
        QTest::newRow("attachment") << "attachment" << QStringList {"Все файлы"} << "Все файлы" << false;
    }

    void filter_menu()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, labels);
        QFETCH(QString, checked);
        QFETCH(bool, submenu);
        _view->switch_kind(parse_view_kind(kind).value());
        const FilterMenuContents menu = _view->filter_menu_contents();
        QStringList seen;
        QStringList checked_labels;
        for (const FilterMenuEntry& entry : menu.entries) {
            seen << entry.label;
            if (entry.checked)
                checked_labels << entry.label;
        }
        QCOMPARE(seen, labels);
        QCOMPARE(checked_labels, QStringList {checked});
        QCOMPARE(!menu.submenu_title.isEmpty(), submenu);
        if (submenu) {
            QCOMPARE(menu.submenu_title, QStringLiteral("Категории текста"));
            QCOMPARE(menu.submenu_entries.size(), 8);
        }
        QCOMPARE(menu.reset_label, QStringLiteral("Сбросить поиск и фильтр"));
    }

    void view_mode_saved_once()
    {
        QSignalSpy refreshes(_view.get(), &ViewModel::refresh_requested);
        _view->set_view_mode(ViewMode::grid); // already in force
        QVERIFY(!parse_view_mode(u"tiles")); // unknown modes never get this far
        QCOMPARE(refreshes.size(), 0);
        _view->set_view_mode(ViewMode::list);
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(_settings->view_mode, ViewMode::list);
        QVERIFY(_settings->save_pending());
        QTRY_VERIFY(!_settings->save_pending());
        QCOMPARE(Settings().view_mode, ViewMode::list);
    }
};

QTEST_GUILESS_MAIN(TestViewModel)
#include "test_view_model.moc"
