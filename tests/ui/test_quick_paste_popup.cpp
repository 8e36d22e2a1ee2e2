// The quick paste popup drawn offscreen: its widgets by object name with their sizes and texts, the
// rendered colours of every theme, keyboard use, the row menu and the favourite star; and the main
// window's side of it over a controller on stand-ins (replacing an open popup, the layout button, the
// favourite, copying, clearing everything, the settings).

#include "controller/app_controller.h"
#include "controller/quick_paste.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_keyboard_layout.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "ui/quick_paste_popup.h"
#include "view_model_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

ClipItems texts(int count)
{
    ClipItems items;
    for (int i = 0; i < count; ++i)
        items.append(make_clip_item(ClipKind::text, QStringLiteral("entry %1").arg(i), 1000 + i, QString::number(i)));
    return items; // newest first in the popup: "entry {count-1}" … "entry 0"
}

template<typename T> T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// `color` painted over `ground`.
QColor over(const QColor& color, const QColor& ground)
{
    const double a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + ground.redF() * (1 - a), color.greenF() * a + ground.greenF() * (1 - a),
        color.blueF() * a + ground.blueF() * (1 - a));
}

// The window's pixel at a point of `widget`, as it shows over a black desktop.
QColor pixel(QWidget* window, QWidget* widget, QPoint at)
{
    const QImage image = window->grab().toImage();
    const QPoint point = widget->mapTo(window, at) * image.devicePixelRatio();
    return over(image.pixelColor(point), Qt::black);
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

QString row_title(QWidget* row)
{
    return row->findChild<QLabel*>(QStringLiteral("quickPasteTitle"))->text();
}

PlatformParts stand_ins(FakeKeyboardLayout** layout, FakeClipboardWriter** writer)
{
    PlatformParts parts;
    auto fake_writer = std::make_unique<FakeClipboardWriter>();
    auto fake_layout = std::make_unique<FakeKeyboardLayout>();
    *writer = fake_writer.get();
    *layout = fake_layout.get();
    parts.clipboard_writer = std::move(fake_writer);
    parts.sound_player = std::make_unique<FakeSoundPlayer>();
    parts.keyboard_layout = std::move(fake_layout);
    return parts;
}

} // namespace

class TestQuickPastePopup : public QObject {
    Q_OBJECT

private slots:
    void widgets_by_name()
    {
        QuickPastePopup popup(texts(3), Theme::dark);
        popup.show_at(QPoint(100, 100));
        QCOMPARE(popup.objectName(), QStringLiteral("quickPasteWindow"));
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popup.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(popup.windowFlags() & Qt::Popup);
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(popup.size(), QSize(410, 320));
        QVERIFY(child<QWidget>(&popup, "quickPastePanel"));
        QVERIFY(child<QWidget>(&popup, "quickPasteSearchWrap"));
        QLineEdit* search = child<QLineEdit>(&popup, "quickPasteSearch");
        QCOMPARE(search, popup.search);
        QCOMPARE(search->placeholderText(), QStringLiteral("Поиск по буферу"));
        QCOMPARE(search->height(), 32);
        QVERIFY(search->hasFocus());
        QPushButton* language = child<QPushButton>(&popup, "quickPasteLanguage");
        QCOMPARE(language->text(), QStringLiteral("ЯЗ"));
        QCOMPARE(language->size(), QSize(34, 32));
        QVERIFY(language->isHidden());

        const QList<QPushButton*> tabs = popup.findChildren<QPushButton*>(QStringLiteral("quickPasteTab"));
        QCOMPARE(tabs.size(), 5);
        QStringList tips;
        for (QPushButton* tab : tabs) {
            tips.append(tab->toolTip());
            QVERIFY(tab->isCheckable());
            QCOMPARE(tab->height(), 37);
            QVERIFY(std::abs(tab->width() - tabs.first()->width()) <= 1); // the row's width shared out
        }
        QCOMPARE(tips, QStringList({"Все", "Текст", "Изображения", "Файлы", "Избранное"}));
        QVERIFY(popup.tab_buttons.value(ViewKind::all)->isChecked());

        auto* scroll = child<QScrollArea>(&popup, "quickPasteScroll");
        QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QCOMPARE(child<QPushButton>(&popup, "quickPasteFooterIcon")->size(), QSize(30, 28));
        QCOMPARE(child<QPushButton>(&popup, "quickPasteFooterIcon")->toolTip(), QStringLiteral("Настройки"));
        QCOMPARE(child<QLabel>(&popup, "quickPasteCount")->text(), QStringLiteral("1–3 из 3"));
        QCOMPARE(child<QLabel>(&popup, "quickPastePageLabel")->text(), QStringLiteral("1/1"));
        QVERIFY(child<QLabel>(&popup, "quickPastePageLabel")->width() >= 34);
        const QList<QPushButton*> pages = popup.findChildren<QPushButton*>(QStringLiteral("quickPastePageButton"));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0)->toolTip(), QStringLiteral("Предыдущая страница"));
        QCOMPARE(pages.at(1)->toolTip(), QStringLiteral("Следующая страница"));
        for (QPushButton* button : pages) {
            QCOMPARE(button->size(), QSize(26, 26));
            QVERIFY(!button->isEnabled());
        }
        QCOMPARE(child<QPushButton>(&popup, "quickPasteClear")->text(), QStringLiteral("Очистить"));
        QCOMPARE(child<QPushButton>(&popup, "quickPasteClear")->height(), 28);

        QCOMPARE(popup.rows().size(), 3);
        QWidget* row = popup.rows().first();
        QCOMPARE(row->objectName(), QStringLiteral("quickPasteRow"));
        QCOMPARE(row->height(), 62);
        QCOMPARE(row_title(row), QStringLiteral("entry 2"));
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("quickPasteTitle"))->toolTip(), QStringLiteral("entry 2"));
        QVERIFY(row->findChild<QLabel*>(QStringLiteral("quickPasteMeta"))
                    ->text()
                    .startsWith(QStringLiteral("7 симв.  ·  ")));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite"))->size(), QSize(24, 24));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite"))->toolTip(),
            QStringLiteral("В избранное"));
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("quickPasteTypeIcon"))->size(), QSize(42, 42));
        QVERIFY(!row->findChild<QLabel*>(QStringLiteral("quickPasteTypeIcon"))->pixmap().isNull());
        QPushButton* insert = row->findChild<QPushButton*>(QStringLiteral("quickPasteInsert"));
        QCOMPARE(insert->text(), QStringLiteral("Вставить"));
        QCOMPARE(insert->size(), QSize(60, 28));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("quickPasteMore"))->size(), QSize(22, 28));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("quickPasteMore"))->toolTip(),
            QStringLiteral("Другие действия"));
        // The first row starts highlighted.
        QVERIFY(row->property("highlighted").toBool());
        QVERIFY(!popup.rows().at(1)->property("highlighted").toBool());
    }

    void empty_state()
    {
        QuickPastePopup popup({}, Theme::light);
        popup.show_at(QPoint(10, 10));
        QLabel* empty = child<QLabel>(&popup, "quickPasteEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Ничего не найдено"));
        QCOMPARE(child<QLabel>(&popup, "quickPasteCount")->text(), QStringLiteral("0 из 0"));
        QCOMPARE(child<QLabel>(&popup, "quickPastePageLabel")->text(), QStringLiteral("1/1"));
        QSignalSpy pasted(&popup, &QuickPastePopup::item_requested);
        QTest::keyClick(popup.search, Qt::Key_Return);
        QTest::keyClick(popup.search, Qt::Key_Down);
        QCOMPARE(pasted.count(), 0);
    }

    void palette_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QColor>("hover");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("muted");
        QTest::newRow("dark") << "dark" << QColor(14, 24, 37, 248) << QColor("#1E3048") << QColor("#F3F5FA")
                              << QColor("#9AA7BC");
        QTest::newRow("glass") << "glass" << QColor(238, 247, 249, 235) << QColor(222, 232, 255, 178)
                               << QColor("#23313B") << QColor("#667985");
        QTest::newRow("light") << "light" << QColor(255, 255, 255, 250) << QColor("#F1EEFF") << QColor("#1B1E29")
                               << QColor("#707A90");
    }
    void palette()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, panel);
        QFETCH(QColor, hover);
        QFETCH(QColor, text);
        QFETCH(QColor, muted);
        const Theme kind = parse_theme(theme).value();
        qApp->setStyleSheet(app_style(kind));
        QuickPastePopup popup(texts(2), kind);
        popup.show_at(QPoint(10, 10));
        QCoreApplication::processEvents();
        const QColor black(Qt::black);
        QWidget* list = child<QWidget>(&popup, "quickPasteList");
        QWidget* second = popup.rows().at(1);
        const QColor ground = pixel(&popup, list, QPoint(list->width() / 2, list->height() - 6));
        QVERIFY2(near(ground, over(panel, black)), qPrintable(ground.name()));
        // The highlighted row lies in the hover colour on the panel; the next row is the panel.
        QWidget* first = popup.rows().at(0);
        const QColor highlighted = pixel(&popup, first, QPoint(first->width() / 2, 3));
        QVERIFY2(near(highlighted, over(hover, over(panel, black))), qPrintable(highlighted.name()));
        const QColor plain = pixel(&popup, second, QPoint(second->width() / 2, 3));
        QVERIFY2(near(plain, over(panel, black)), qPrintable(plain.name()));
        QCOMPARE(
            first->findChild<QLabel*>(QStringLiteral("quickPasteTitle"))->palette().color(QPalette::WindowText), text);
        QCOMPARE(
            first->findChild<QLabel*>(QStringLiteral("quickPasteMeta"))->palette().color(QPalette::WindowText), muted);
        QCOMPARE(child<QLabel>(&popup, "quickPasteCount")->palette().color(QPalette::WindowText), muted);
        qApp->setStyleSheet(QString());
    }

    void keyboard_use()
    {
        QuickPastePopup popup(texts(17), Theme::dark);
        popup.show_at(QPoint(10, 10));
        QSignalSpy pasted(&popup, &QuickPastePopup::item_requested);
        QSignalSpy copied(&popup, &QuickPastePopup::copy_requested);
        QLineEdit* search = popup.search;

        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY(popup.rows().at(2)->property("highlighted").toBool());
        QVERIFY(!popup.rows().at(0)->property("highlighted").toBool());
        QTest::keyClick(search, Qt::Key_Up);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(pasted.count(), 1);
        QCOMPARE(pasted.takeFirst().at(0).value<ClipItemPtr>()->content, QStringLiteral("entry 15"));
        QTest::keyClick(search, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(copied.count(), 1);
        QCOMPARE(copied.takeFirst().at(0).value<ClipItemPtr>()->content, QStringLiteral("entry 15"));
        QCOMPARE(pasted.count(), 0);

        QTest::keyClick(search, Qt::Key_PageDown);
        QCOMPARE(child<QLabel>(&popup, "quickPastePageLabel")->text(), QStringLiteral("2/3"));
        QCOMPARE(row_title(popup.rows().first()), QStringLiteral("entry 8"));
        QTest::keyClick(search, Qt::Key_3, Qt::AltModifier);
        QCOMPARE(pasted.takeFirst().at(0).value<ClipItemPtr>()->content, QStringLiteral("entry 6"));
        QTest::keyClick(search, Qt::Key_Up); // across the page border
        QCOMPARE(child<QLabel>(&popup, "quickPastePageLabel")->text(), QStringLiteral("1/3"));
        QVERIFY(popup.rows().at(7)->property("highlighted").toBool());
        QTest::keyClick(search, Qt::Key_PageDown);
        QTest::keyClick(search, Qt::Key_PageDown);
        QTest::keyClick(search, Qt::Key_8, Qt::AltModifier); // page 3 has one row
        QCOMPARE(pasted.count(), 0);

        // Typing lands in the search wherever the focus is; the search goes back to page 1.
        popup.setFocus();
        QTest::keyClicks(&popup, QStringLiteral("y 1"));
        QCOMPARE(search->text(), QStringLiteral("y 1"));
        QCOMPARE(child<QLabel>(&popup, "quickPasteCount")->text(), QStringLiteral("1–8 из 8")); // 1, 10…16
        QCOMPARE(row_title(popup.rows().first()), QStringLiteral("entry 16"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(pasted.takeFirst().at(0).value<ClipItemPtr>()->content, QStringLiteral("entry 16"));

        popup.setAttribute(Qt::WA_DeleteOnClose, false); // on the stack here
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!popup.isVisible());
        QCOMPARE(pasted.count(), 0);
    }

    void row_menu_and_favourite()
    {
        ClipItems items = texts(2);
        QuickPastePopup popup(items, Theme::glass);
        popup.show_at(QPoint(10, 10));
        QSignalSpy pasted(&popup, &QuickPastePopup::item_requested);
        QSignalSpy copied(&popup, &QuickPastePopup::copy_requested);
        QSignalSpy favourite(&popup, &QuickPastePopup::favorite_requested);
        QWidget* row = popup.rows().first();
        QPushButton* more = row->findChild<QPushButton*>(QStringLiteral("quickPasteMore"));
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(popup.item_menu());
        QStringList actions;
        for (QAction* action : popup.item_menu()->actions())
            actions.append(action->text());
        QCOMPARE(actions, QStringList({"Вставить", "Копировать в буфер", "Добавить в избранное"}));
        popup.item_menu()->actions().at(1)->trigger();
        QCOMPARE(copied.count(), 1);
        QCOMPARE(copied.takeFirst().at(0).value<ClipItemPtr>(), items.at(1));
        QVERIFY(popup.isVisible());
        popup.item_menu()->actions().at(2)->trigger();
        QCOMPARE(favourite.count(), 1);
        QCOMPARE(favourite.first().at(1).toBool(), true);
        popup.item_menu()->close();

        QPushButton* star = popup.rows().at(1)->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite"));
        items.at(0)->is_favorite = true; // what the favourites logic did before the re-render
        QTest::mouseClick(star, Qt::LeftButton);
        QCOMPARE(favourite.count(), 2);
        QCOMPARE(favourite.at(1).at(0).value<ClipItemPtr>(), items.at(0));
        QCOMPARE(favourite.at(1).at(1).toBool(), false); // it was a favourite by then
        QCOMPARE(popup.rows().at(1)->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite"))->toolTip(),
            QStringLiteral("Убрать из избранного"));
        QTest::mouseClick(
            popup.rows().at(0)->findChild<QPushButton*>(QStringLiteral("quickPasteInsert")), Qt::LeftButton);
        QCOMPARE(pasted.count(), 1);
    }

    void favourite_tab_and_tab_icons()
    {
        ClipItems items = texts(3);
        items.append(make_clip_item(ClipKind::image, QStringLiteral("/none/p.png"), 2000, "img"));
        items.append(make_clip_item(ClipKind::attachment, QStringLiteral("/none/r.pdf"), 2001, "att"));
        items.at(3)->is_favorite = true;
        items.at(4)->is_favorite = true;
        QuickPastePopup popup(items, Theme::dark);
        popup.show_at(QPoint(10, 10));
        QTest::mouseClick(popup.tab_buttons.value(ViewKind::favorite), Qt::LeftButton);
        QCOMPARE(popup.rows().size(), 2);
        QCOMPARE(row_title(popup.rows().at(0)), QStringLiteral("r.pdf"));
        QCOMPARE(row_title(popup.rows().at(1)), QStringLiteral("p.png"));
        QVERIFY(popup.tab_buttons.value(ViewKind::favorite)->isChecked());
        // The missing image file shows the text picture and the stored size.
        QVERIFY(popup.rows()
                    .at(1)
                    ->findChild<QLabel*>(QStringLiteral("quickPasteMeta"))
                    ->text()
                    .startsWith(QStringLiteral("Изображение  ·  0 Б  ·  .PNG")));
        // Unpinned from the favourites tab, the entry leaves it at the re-render.
        items.at(4)->is_favorite = false;
        popup.toggle_favorite(items.at(4));
        QCOMPARE(popup.rows().size(), 1);
    }

    void window_operations()
    {
        test::TempDataHome home;
        Settings settings;
        settings.theme = Theme::light;
        HistoryStore store;
        for (int i = 0; i < 12; ++i)
            test::add_entry(store, QStringLiteral("d%1").arg(i), "text", QStringLiteral("text %1").arg(i), 1000 + i);
        test::add_entry(store, QStringLiteral("fav"), "text", QStringLiteral("kept"), 900, "other", true, 900);
        store.save();
        FakeKeyboardLayout* layout = nullptr;
        FakeClipboardWriter* writer = nullptr;
        AppController controller(store, settings, stand_ins(&layout, &writer));
        QStringList asked;
        MainWindow window(controller);
        // After the window, which sets its themed question.
        controller.confirm_clear = [&asked](const QString& title, const QString& text) {
            asked << title << text;
            return true;
        };

        window.show_quick_paste_menu_at(QPoint(300, 200));
        QPointer<QuickPastePopup> first = window.quick_paste_popup();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->pos(), QPoint(310, 210));
        QVERIFY(first->language_button->isVisible());
        QCOMPARE(first->language_button->text(), QStringLiteral("EN"));
        QCOMPARE(child<QLabel>(first, "quickPasteCount")->text(), QStringLiteral("1–8 из 13"));

        // A second trigger replaces it at the new cursor position.
        window.show_quick_paste_menu_at(QPoint(40, 50));
        QPointer<QuickPastePopup> second = window.quick_paste_popup();
        QVERIFY(second && second != first);
        QCOMPARE(second->pos(), QPoint(50, 60));
        QTRY_VERIFY(!first);

        QTest::mouseClick(second->language_button, Qt::LeftButton);
        QCOMPARE(layout->toggles, 1);
        QCOMPARE(second->language_button->text(), QStringLiteral("RU"));
        QVERIFY(second->search->hasFocus());

        // The star pins the entry here; copying keeps the popup open.
        ClipItemPtr newest;
        for (const ClipItemPtr& item : store.items)
            if (item->content == u"text 11")
                newest = item;
        QVERIFY(newest);
        QTest::mouseClick(
            second->rows().first()->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite")), Qt::LeftButton);
        QVERIFY(newest->is_favorite);
        QVERIFY(newest->favorite_created > 0);
        QCOMPARE(second->rows().first()->findChild<QPushButton*>(QStringLiteral("quickPasteFavorite"))->toolTip(),
            QStringLiteral("Убрать из избранного"));
        QTest::keyClick(second->search, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(writer->writes.size(), 1);
        QVERIFY(second->isVisible());

        // Enter pastes (without a paste automation: copies) and closes the popup.
        QTest::keyClick(second->search, Qt::Key_Down);
        QTest::keyClick(second->search, Qt::Key_Return);
        QTRY_VERIFY(!second);
        QVERIFY(!window.quick_paste_popup());
        QCOMPARE(writer->writes.size(), 2);

        // Clearing everything asks, then keeps the favourites.
        window.show_quick_paste_menu_at(QPoint(10, 10));
        QPointer<QuickPastePopup> third = window.quick_paste_popup();
        QTest::mouseClick(child<QPushButton>(third, "quickPasteClear"), Qt::LeftButton);
        QTRY_VERIFY(!third);
        QCOMPARE(asked.value(0), QStringLiteral("Очистить историю"));
        QVERIFY(asked.value(1).startsWith(QStringLiteral("Удалить все тексты, изображения и файлы из истории?\n")));
        QCOMPARE(store.items.size(), 2);
        for (const ClipItemPtr& item : store.items)
            QVERIFY(item->is_favorite);

        // Settings: the popup closes, the window shows, the settings open 80 ms later.
        QSignalSpy settings_opened(&window, &MainWindow::settings_requested);
        // The settings dialog is modal: it is cancelled as soon as it runs.
        connect(&window, &MainWindow::settings_requested, this, [] {
            QTimer::singleShot(0, [] {
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
        });
        window.show_quick_paste_menu_at(QPoint(10, 10));
        QPointer<QuickPastePopup> fourth = window.quick_paste_popup();
        QTest::mouseClick(child<QPushButton>(fourth, "quickPasteFooterIcon"), Qt::LeftButton);
        QTRY_VERIFY(!fourth);
        QVERIFY(window.isVisible());
        QCOMPARE(settings_opened.count(), 0);
        QVERIFY(settings_opened.wait(1000));
    }

    void popup_built_ahead()
    {
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        for (int i = 0; i < 3; ++i)
            test::add_entry(store, QStringLiteral("p%1").arg(i), "text", QStringLiteral("text %1").arg(i), 1000 + i);
        FakeKeyboardLayout* layout = nullptr;
        FakeClipboardWriter* writer = nullptr;
        AppController controller(store, settings, stand_ins(&layout, &writer));
        MainWindow window(controller);

        // Unchanged history: the hidden popup is the one that opens.
        window.prepare_quick_paste_popup();
        QPointer<QuickPastePopup> ahead;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<QuickPastePopup*>(widget))
                ahead = popup;
        QVERIFY(ahead && !ahead->isVisible());
        window.show_quick_paste_menu_at(QPoint(20, 20));
        QCOMPARE(window.quick_paste_popup(), ahead.data());
        QCOMPARE(child<QLabel>(ahead, "quickPasteCount")->text(), QStringLiteral("1–3 из 3"));
        ahead->close();
        QTRY_VERIFY(!ahead);

        // A new entry since: the popup built ahead shows the history as it is at the trigger.
        window.prepare_quick_paste_popup();
        test::add_entry(store, QStringLiteral("new"), "text", QStringLiteral("newest"), 2000);
        store.save();
        window.show_quick_paste_menu_at(QPoint(20, 20));
        QuickPastePopup* popup = window.quick_paste_popup();
        QCOMPARE(child<QLabel>(popup, "quickPasteCount")->text(), QStringLiteral("1–4 из 4"));
        QCOMPARE(row_title(popup->rows().first()), QStringLiteral("newest"));
        QVERIFY(popup->tab_buttons.value(ViewKind::all)->isChecked());
        popup->close();
    }

    void layout_button_without_both_layouts()
    {
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        FakeKeyboardLayout* layout = nullptr;
        FakeClipboardWriter* writer = nullptr;
        AppController controller(store, settings, stand_ins(&layout, &writer));
        layout->layouts = {QStringLiteral("EN")};
        MainWindow window(controller);
        window.show_quick_paste_menu_at(QPoint(10, 10));
        QuickPastePopup* popup = window.quick_paste_popup();
        QCOMPARE(popup->language_button->text(), QStringLiteral("ЯЗ"));
        QTest::mouseClick(popup->language_button, Qt::LeftButton);
        QCOMPARE(popup->language_button->text(), QStringLiteral("ЯЗ"));
        QCOMPARE(layout->active, 0);
        popup->close();
    }
};

QTEST_MAIN(TestQuickPastePopup)
#include "test_quick_paste_popup.moc"
