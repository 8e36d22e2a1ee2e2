#include "controller/app_controller.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/styled_menu.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"
#include "ui/title_bar.h"
#include "view_model_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::add_entry;
using vexlo::test::digests_of;

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<vexlo::test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;

    std::unique_ptr<AppController> _controller;

    std::unique_ptr<MainWindow> make_window()
    {
        _controller = std::make_unique<AppController>(*_store, *_settings);
        return std::make_unique<MainWindow>(*_controller);
    }

    void fill_texts(int count)
    {
        for (int i = 0; i < count; ++i)
            add_entry(*_store, QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')), "text",
                QStringLiteral("entry %1").arg(i), 10000 - i);
        _store->save();
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void init()
    {
        _home = std::make_unique<vexlo::test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _store = std::make_unique<HistoryStore>();
    }

    void cleanup()
    {
        _controller.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void widget_tree_data()
    {
        QTest::addColumn<QString>("object_name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size"); // -1 for a dimension that is not fixed
        QTest::newRow("title bar") << "titleBar" << 1 << QSize(-1, 52);
        QTest::newRow("window buttons") << "windowButton" << 4 << QSize(32, 32);
        QTest::newRow("toolbar") << "toolbar" << 1 << QSize(-1, 48);
        QTest::newRow("filter button") << "filterButton" << 1 << QSize(42, 42);
        QTest::newRow("upload button") << "uploadButton" << 1 << QSize(44, 42);
        QTest::newRow("view buttons") << "viewButton" << 2 << QSize(34, 34);
        QTest::newRow("page buttons") << "pageButton" << 2 << QSize(25, 25);
        QTest::newRow("page label") << "pageLabel" << 1 << QSize(42, -1);
        QTest::newRow("footer") << "footer" << 1 << QSize(-1, 44);
        QTest::newRow("footer refresh") << "footerRefresh" << 1 << QSize(30, 30);
        QTest::newRow("storage bar") << "storageProgress" << 1 << QSize(-1, 4);
        for (const char* name : {"outer", "shell", "appTitle", "searchRow", "viewSwitch", "fileTransferRow",
                 "selectionBar", "selectionLabel", "selectionPrimaryButton", "scrollWrap", "historyScroll",
                 "historyViewport", "itemsCount", "storageInfo", "pageNavigation", "content"})
            QTest::newRow(name) << name << 1 << QSize(-1, -1);
        QTest::newRow("selection actions") << "selectionActionButton" << 2 << QSize(-1, -1);
    }

    void widget_tree()
    {
        QFETCH(QString, object_name);
        QFETCH(int, count);
        QFETCH(QSize, size);
        auto window = make_window();
        const MainWindowProbe p(*window);
        const QList<QWidget*> found = window->findChildren<QWidget*>(object_name);
        QCOMPARE(found.size(), count);
        for (QWidget* widget : found) {
            if (size.width() > 0)
                QCOMPARE(widget->maximumWidth(), size.width());
            if (size.height() > 0)
                QCOMPARE(widget->maximumHeight(), size.height());
        }
    }

    void initial_state()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        QCOMPARE(window->size(), QSize(340, 650));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vexlo"));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!window->isVisible()); // start-up decides whether to show it
        const QList<AnimatedCopyButton*> tabs = {p.tab(ViewKind::all), p.tab(ViewKind::text), p.tab(ViewKind::image),
            p.tab(ViewKind::attachment), p.tab(ViewKind::favorite)};
        for (AnimatedCopyButton* tab : tabs) {
            QVERIFY(tab->property("tab").toBool());
            QVERIFY(tab->isCheckable());
            QVERIFY(tab->text().isEmpty()); // compact: icons only
        }
        QVERIFY(p.tab(ViewKind::all)->isChecked());
        QCOMPARE(p.tab(ViewKind::favorite)->toolTip(), QStringLiteral("Избранное"));
        QCOMPARE(p.tab(ViewKind::all)->toolTip(), QStringLiteral("Всего элементов: 0"));
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("0 элементов"));
        QCOMPARE(p.storage_info_label()->text(), QStringLiteral("Локально"));
        QVERIFY(p.page_navigation()->isHidden());
        QVERIFY(p.upload_file_button()->isHidden());
        QVERIFY(window->findChildren<QComboBox*>().isEmpty()); // the text categories are a menu, not an option list
        QVERIFY(p.grid_view_button()->isChecked());
        QCOMPARE(p.search_input()->placeholderText(), QStringLiteral("Поиск..."));
        QCOMPARE(p.title_bar()->expanded_button->toolTip(), QStringLiteral("Расширенный вид"));
        QVERIFY(p.scroll()->widget()->findChild<QLabel*>("emptyTitle"));
        QCOMPARE(p.tray_icon()->toolTip(), QStringLiteral("Vexlo — история буфера обмена"));
        QStringList menu;
        for (QAction* action : p.tray_menu()->actions())
            menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(menu, (QStringList {"Открыть Vexlo", "-", "Очистить текущий раздел", "-", "Выйти"}));
    }

    void layout_switch()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        window->toggle_expanded_layout(); // hidden: applied at once
        QCOMPARE(window->size(), QSize(620, 740));
        QCOMPARE(window->geometry().bottomRight(), available().bottomRight());
        QVERIFY(!p.geometry_animation());
        QCOMPARE(p.tab(ViewKind::all)->text(), QStringLiteral("Все"));
        QCOMPARE(p.tab(ViewKind::attachment)->text(), QStringLiteral("Файлы"));
        QCOMPARE(p.search_input()->placeholderText(), QStringLiteral("Поиск по содержимому..."));
        QCOMPARE(p.upload_file_button()->text(), QStringLiteral("Загрузить"));
        QCOMPARE(p.upload_file_button()->maximumWidth(), 98);
        QCOMPARE(p.search_layout()->contentsMargins(), QMargins(16, 7, 16, 7));
        QCOMPARE(p.title_bar()->expanded_button->toolTip(), QStringLiteral("Компактный вид"));
        QVERIFY(_settings->expanded_layout);
        QTRY_VERIFY(!_settings->save_pending());
        QVERIFY(Settings().expanded_layout);

        window->show_and_raise();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->toggle_expanded_layout(); // visible: animated for 110 ms
        QVERIFY(p.geometry_animation());
        QCOMPARE(p.geometry_animation()->duration(), 110);
        QTRY_VERIFY(!p.geometry_animation());
        QCOMPARE(window->size(), QSize(340, 650));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->geometry().bottomRight(), available().bottomRight());
        QVERIFY(p.tab(ViewKind::all)->text().isEmpty());
        QCOMPARE(p.search_layout()->contentsMargins(), QMargins(8, 7, 8, 7));
    }

    void escape_and_close_hide()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        window->show_and_raise();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        window->show_and_raise();
        p.title_bar()->close_button->click();
        QVERIFY(!window->isVisible());
    }

    void tray_flash()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        const qint64 normal = p.tray_icon()->icon().cacheKey();
        window->flash_tray_copy();
        QCOMPARE(p.tray_icon()->icon().cacheKey(), p.tray_flash_icon().cacheKey());
        QVERIFY(p.tray_flash_timer().isActive());
        QCOMPARE(p.tray_flash_timer().interval(), 160);
        QSignalSpy ticks(&p.tray_flash_timer(), &QTimer::timeout);
        window->flash_tray_copy(); // a new flash restarts the running one
        QTRY_VERIFY(!p.tray_flash_timer().isActive());
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(p.tray_icon()->icon().cacheKey(), normal);
    }

    void refresh_footer_and_pages()
    {
        fill_texts(25);
        auto window = make_window();
        const MainWindowProbe p(*window);
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("1\u201324 из 25"));
        QVERIFY(!p.page_navigation()->isHidden());
        QCOMPARE(p.page_label()->text(), QStringLiteral("1 / 2"));
        QVERIFY(!p.previous_page_button()->isEnabled());
        const int refreshes = window->refresh_count();
        p.next_page_button()->click();
        p.next_page_button()->click(); // past the end: nothing more
        QCOMPARE(p.page_label()->text(), QStringLiteral("2 / 2"));
        QTRY_COMPARE(window->refresh_count(), refreshes + 1);
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("25\u201325 из 25"));
        QVERIFY(!p.next_page_button()->isEnabled());
        QCOMPARE(p.tab(ViewKind::text)->toolTip(), QStringLiteral("Сохранено текстов: 25 \u00B7 код: 0"));

        _store->items.removeFirst(); // the last page empties: the new last page shows
        _store->save();
        window->refresh();
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("24 элемента"));
        QVERIFY(p.page_navigation()->isHidden());
    }

    void filter_menu_drives_tabs()
    {
        fill_texts(3);
        auto window = make_window();
        const MainWindowProbe p(*window);
        window->show_filter_menu();
        QVERIFY(p.filter_menu());
        QStringList labels;
        QAction* code = nullptr;
        for (QAction* action : p.filter_menu()->actions()) {
            labels << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QStringLiteral("Код"))
                code = action;
        }
        QCOMPARE(labels,
            (QStringList {"Все записи", "Текст", "Код", "Изображения", "Файлы", "Избранное", "Категории текста", "-",
                "Сбросить поиск и фильтр"}));
        QVERIFY(p.filter_menu()->actions()[0]->isChecked());
        QVERIFY(qobject_cast<StyledMenu*>(p.filter_menu()->actions()[6]->menu()));
        code->trigger();
        p.filter_menu()->close();
        QVERIFY(p.tab(ViewKind::text)->isChecked());
        QVERIFY(p.filter_button()->property("activeFilter").toBool());
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("0 элементов"));
        p.tab(ViewKind::text)->click(); // the current tab again: both kinds of text
        QVERIFY(!p.filter_button()->property("activeFilter").toBool());
        QCOMPARE(p.items_count_label()->text(), QStringLiteral("3 элемента"));

        p.search_input()->setText("ENTRY 1");
        QTRY_COMPARE(p.items_count_label()->text(), QStringLiteral("1 элемент"));
        _controller->view_model().reset_search_filter();
        QCOMPARE(p.search_input()->text(), QString());
        QTRY_COMPARE(p.items_count_label()->text(), QStringLiteral("3 элемента"));

        p.tab(ViewKind::attachment)->click();
        QVERIFY(!p.upload_file_button()->isHidden());
        p.list_view_button()->click();
        QCOMPARE(_settings->view_mode, ViewMode::list);
    }

    void clear_current_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content_type");
        QTest::addColumn<bool>("empty_history");
        QTest::addColumn<QString>("question"); // empty: no dialog
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QStringList>("server_ids");
        const QString tail = QStringLiteral("?\nЭто действие нельзя отменить.");
        QTest::newRow("all") << "all"
                             << "all" << false << "Удалить все сохранённые элементы" + tail << QStringList {"fav_text"}
                             << QStringList {};
        QTest::newRow("all empty") << "all"
                                   << "all" << true << "" << QStringList {} << QStringList {};
        QTest::newRow("texts") << "text"
                               << "all" << false << "Удалить все сохранённые тексты" + tail
                               << QStringList {"img", "file", "fav_text"} << QStringList {"s-code", "s-plain"};
        QTest::newRow("code only") << "text"
                                   << "code" << false << "Удалить все сохранённые фрагменты кода" + tail
                                   << QStringList {"img", "file", "plain", "fav_text"} << QStringList {"s-code"};
        QTest::newRow("plain texts only") << "text"
                                          << "text" << false << "Удалить все сохранённые тексты" + tail
                                          << QStringList {"img", "file", "code", "fav_text"} << QStringList {"s-plain"};
        QTest::newRow("images") << "image"
                                << "all" << false << "Удалить все сохранённые изображения" + tail
                                << QStringList {"file", "code", "plain", "fav_text"} << QStringList {};
        QTest::newRow("files") << "attachment"
                               << "all" << false << "Удалить все сохранённые файлы" + tail
                               << QStringList {"img", "code", "plain", "fav_text"} << QStringList {};
        QTest::newRow("favourites never")
            << "favorite"
            << "all" << false << "" << QStringList {"img", "file", "code", "plain", "fav_text"} << QStringList {};
    }

    void clear_current()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content_type);
        QFETCH(bool, empty_history);
        QFETCH(QString, question);
        QFETCH(QStringList, remaining);
        QFETCH(QStringList, server_ids);
        if (!empty_history) {
            add_entry(*_store, "img", "image", _home->root() + "/a.png", 50);
            add_entry(*_store, "file", "attachment", _home->root() + "/b.pdf", 40);
            add_entry(*_store, "code", "text", "int x;", 30, "code")->server_id = "s-code";
            add_entry(*_store, "plain", "text", "hello", 20)->server_id = "s-plain";
            add_entry(*_store, "fav_text", "text", "keep me", 10, "other", true, 10)->server_id = "s-fav";
            _store->save();
        }
        auto window = make_window();
        const MainWindowProbe p(*window);
        _controller->view_model().switch_kind(parse_view_kind(kind).value());
        if (content_type != QLatin1String("all"))
            _controller->view_model().set_content_type_filter(content_type);
        QStringList asked;
        _controller->confirm_clear = [&asked](const QString& title, const QString& text) {
            asked << title << text;
            return true;
        };
        QSignalSpy confirmed(_controller.get(), &AppController::current_view_clear_confirmed);
        window->clear_current();
        if (question.isEmpty()) {
            QVERIFY(asked.isEmpty());
            QCOMPARE(confirmed.size(), 0);
        } else {
            QCOMPARE(asked, (QStringList {"Очистить историю", question}));
            QCOMPARE(confirmed.size(), 1);
            QCOMPARE(view_kind_name(confirmed[0][0].value<ViewKind>()), kind);
            QCOMPARE(confirmed[0][1].toStringList(), server_ids);
        }
        QCOMPARE(digests_of(_store->items), remaining);
    }

    void clear_current_declined_keeps_everything()
    {
        add_entry(*_store, "plain", "text", "hello", 20);
        _store->save();
        auto window = make_window();
        const MainWindowProbe p(*window);
        _controller->confirm_clear = [](const QString&, const QString&) { return false; };
        window->clear_current();
        QCOMPARE(_store->items.size(), 1);
    }

    void clear_current_dialog_texts()
    {
        add_entry(*_store, "plain", "text", "hello", 20);
        _store->save();
        auto window = make_window();
        const MainWindowProbe p(*window);
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("styledDialog"));
            seen << dialog->findChild<QLabel*>("dialogTitle")->text()
                 << dialog->findChild<QLabel*>("dialogText")->text()
                 << dialog->findChild<QPushButton*>("dialogPrimaryButton")->text()
                 << dialog->findChild<QPushButton*>("dialogSecondaryButton")->text();
            dialog->findChild<QPushButton*>("dialogSecondaryButton")->click();
        });
        window->clear_current();
        QCOMPARE(seen,
            (QStringList {"Очистить историю", "Удалить все сохранённые элементы?\nЭто действие нельзя отменить.",
                "Удалить", "Отмена"}));
        QCOMPARE(_store->items.size(), 1);
    }

    void theme_effects()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        _settings->theme = Theme::glass;
        window->apply_theme_effects();
        QCOMPARE(p.outer_layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QVERIFY(!p.liquid_backdrop()->isHidden());
        QVERIFY(!p.glass_inner_glow()->isHidden());
        QVERIFY(!p.scroll_fades().first()->isHidden());
        QVERIFY(!p.shell_glow()->isEnabled());
        QCOMPARE(window->tab_icon_color(true), QStringLiteral("#5574D4"));

        p.liquid_screen_snapshot() = QPixmap(2000, 1600);
        p.liquid_screen_snapshot().fill(Qt::red);
        p.liquid_screen_geometry() = QRect(0, 0, 2000, 1600);
        window->update_liquid_backdrop_from_snapshot();
        QCOMPARE(p.liquid_backdrop()->backdrop.size(), window->size());

        _settings->theme = Theme::dark;
        window->apply_theme_effects();
        QCOMPARE(p.outer_layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QVERIFY(p.liquid_backdrop()->isHidden());
        QVERIFY(p.glass_inner_glow()->isHidden());
        QVERIFY(p.scroll_fades().first()->isHidden());
        QVERIFY(p.shell_glow()->isEnabled());
        QCOMPARE(p.shell_glow()->blurRadius(), 18.0);
        QCOMPARE(p.shell_glow()->color(), QColor(117, 87, 237, 70));
        QCOMPARE(window->tab_icon_color(false), QStringLiteral("#748096"));
    }

    void pin_keeps_window_shown()
    {
        auto window = make_window();
        const MainWindowProbe p(*window);
        window->show_and_raise();
        p.title_bar()->pin_button->click();
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->isVisible());
        p.title_bar()->pin_button->click();
        QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
