// The window's side of getting entries back out: a card's "Скопировать несколько" and clicks drive the
// selection bar (texts, widths, counts in both layouts), the bar's copy shows "✓" and writes the selection,
// a card's copy button joins the rapid-copy set whose buttons run in step, and a tab switch during a set
// runs that tab's five-second border.

#include "controller/app_controller.h"
#include "controller/item_saver.h"
#include "controller/rapid_copy_set.h"
#include "controller/selection.h"
#include "controller/view_model.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/look/animated_copy_button.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

using namespace vexlo;

class TestWindowCopyBack : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<AppController> _controller;
    std::unique_ptr<MainWindow> _window;
    FakeClipboardWriter* _writer = nullptr;

    ClipItemPtr add(const QString& kind, const QString& content)
    {
        auto item = make_clip_item(*parse_clip_kind(kind), content, 1'700'000'000 + _store->items.size(), content);
        if (kind == QLatin1String("attachment"))
            item->original_name = content + QStringLiteral(".pdf");
        _store->items.prepend(item);
        _store->revision++;
        return item;
    }
    void open_window(bool expanded)
    {
        _settings->expanded_layout = expanded;
        PlatformParts parts;
        auto writer = std::make_unique<FakeClipboardWriter>();
        _writer = writer.get();
        parts.clipboard_writer = std::move(writer);
        parts.sound_player = std::make_unique<FakeSoundPlayer>();
        _controller = std::make_unique<AppController>(*_store, *_settings, std::move(parts));
        _window = std::make_unique<MainWindow>(*_controller);
        _window->resize(_window->layout_size());
        _window->show();
        _window->refresh();
    }
    ClipCard* card_of(const ClipItemPtr& item)
    {
        const MainWindowProbe p(*_window);
        for (ClipCard* card : p.view_cache()->shown_host()->findChildren<ClipCard*>())
            if (card->item == item)
                return card;
        return nullptr;
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _store = std::make_unique<HistoryStore>();
    }
    void cleanup()
    {
        _window.reset();
        _controller.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void multi_select_from_a_card_and_clicks()
    {
        const ClipItemPtr text = add(QStringLiteral("text"), QStringLiteral("первая"));
        open_window(false);
        const MainWindowProbe p(*_window);
        QVERIFY(p.selection_bar()->isHidden());
        QTRY_VERIFY(card_of(text));
        emit card_of(text)->multi_select_requested(text); // the context menu's "Скопировать несколько"
        QVERIFY(p.selection_bar()->isVisible());
        QCOMPARE(p.selection_label()->text(), QStringLiteral("Выбрано: 1"));
        QTRY_VERIFY(card_of(text) && card_of(text)->selected());

        // A click on the selected card deselects it: the bar stays with nothing chosen.
        QTest::mouseClick(card_of(text), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(card_of(text) && !card_of(text)->selected());
        QVERIFY(p.selection_bar()->isVisible());
        QCOMPARE(p.selection_label()->text(), QStringLiteral("Выбрано: 0"));
        QVERIFY(!p.copy_selected_button()->isEnabled());
        QVERIFY(p.download_selected_button()->isHidden());

        // The bar's cancel ends the mode; then a click on a card changes nothing.
        QTest::mouseClick(p.clear_selection_button(), Qt::LeftButton);
        QVERIFY(p.selection_bar()->isHidden());
        QTest::mouseClick(card_of(text), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(_controller->selection().empty());
    }

    void bar_contents_in_both_layouts_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tool_tip");
        QTest::addColumn<bool>("download");
        const QStringList mixed {"text", "text", "image"};
        QTest::newRow("expanded, texts and an image") << true << mixed << "Выбрано: Т: 2 · И: 1"
                                                      << "Выбрано: текстов: 2 · изображений: 1" << true;
        QTest::newRow("compact, texts and an image") << false << mixed << "Выбрано: 3"
                                                     << "Выбрано: текстов: 2 · изображений: 1" << true;
        QTest::newRow("attachments only") << true << QStringList {"attachment"} << "Выбрано: Ф: 1"
                                          << "Выбрано: файлов: 1" << true;
        QTest::newRow("texts only") << false << QStringList {"text"} << "Выбрано: 1"
                                    << "Выбрано: текстов: 1" << false;
    }
    void bar_contents_in_both_layouts()
    {
        QFETCH(bool, expanded);
        QFETCH(QStringList, kinds);
        QFETCH(QString, label);
        QFETCH(QString, tool_tip);
        QFETCH(bool, download);
        ClipItems items;
        for (const QString& kind : kinds) {
            const QString path = _home->path(QStringLiteral("f%1.png").arg(items.size()));
            test::write_file(path, "x");
            items.append(add(kind, kind == QLatin1String("text") ? QStringLiteral("t%1").arg(items.size()) : path));
        }
        open_window(expanded);
        const MainWindowProbe p(*_window);
        _controller->start_multi_select(items.first());
        for (const ClipItemPtr& item : items)
            _controller->toggle_item_selection(item, true);
        QCOMPARE(p.selection_label()->text(), label);
        QCOMPARE(p.selection_label()->toolTip(), tool_tip);
        QCOMPARE(p.copy_selected_button()->text(), expanded ? QStringLiteral("Копировать всё") : "Копировать");
        // The design's widths, or wider where the system font needs more for the word.
        QVERIFY(p.copy_selected_button()->width() >= (expanded ? 112 : 96));
        QVERIFY(p.copy_selected_button()->width() >= p.copy_selected_button()->sizeHint().width());
        QCOMPARE(p.copy_selected_button()->toolTip(), QStringLiteral("Копировать выбранное"));
        QCOMPARE(p.download_selected_button()->isVisible(), download);
        QCOMPARE(p.download_selected_button()->text(), expanded ? QStringLiteral("Скачать") : QString());
        QCOMPARE(p.download_selected_button()->width() == 34, !expanded);
        QVERIFY(p.download_selected_button()->width() >= (expanded ? 82 : 34));
        QCOMPARE(p.download_selected_button()->toolTip(), QStringLiteral("Скачать выбранные файлы"));
        QCOMPARE(p.clear_selection_button()->text(), expanded ? QStringLiteral("Отмена") : QString());
        QCOMPARE(p.clear_selection_button()->width() == 34, !expanded);
        QVERIFY(p.clear_selection_button()->width() >= (expanded ? 76 : 34));
        QCOMPARE(p.clear_selection_button()->toolTip(), QStringLiteral("Отменить выбор"));
    }

    void bar_copy_shows_the_check_and_copies()
    {
        const ClipItemPtr b = add(QStringLiteral("text"), QStringLiteral(" b "));
        const ClipItemPtr a = add(QStringLiteral("text"), QStringLiteral("a"));
        open_window(true);
        const MainWindowProbe p(*_window);
        _controller->start_multi_select(a);
        _controller->toggle_item_selection(b, true);
        QTest::mouseClick(p.copy_selected_button(), Qt::LeftButton);
        QCOMPARE(p.copy_selected_button()->text(), QStringLiteral("✓"));
        QVERIFY(p.copy_selected_button()->icon().isNull());
        QCOMPARE(_writer->last().mime->text(), QStringLiteral("a\r\n\r\nb"));
        QVERIFY(p.selection_bar()->isHidden()); // a successful copy ends the selection
        QTRY_COMPARE(p.copy_selected_button()->text(), QStringLiteral("Копировать всё"));
        QVERIFY(!p.copy_selected_button()->icon().isNull());
    }

    void a_failed_save_is_shown_to_the_user()
    {
        const ClipItemPtr text = add(QStringLiteral("text"), QStringLiteral("x"));
        open_window(false);
        QStringList shown;
        _window->show_information = [&](const QString& title, const QString& message) { shown << title << message; };
        // A file where the folder should be: the target folder cannot be made.
        const QString blocker = _home->path(QStringLiteral("blocker"));
        QVERIFY(test::write_file(blocker, "file"));
        _controller->item_saver().dialogs.save_file
            = [&](const QString&, const QString&, const QString&) { return blocker + QStringLiteral("/sub/x.txt"); };
        QTRY_VERIFY(card_of(text));
        emit card_of(text)->download_requested(text);
        QCOMPARE(shown.value(0), QStringLiteral("Не удалось сохранить"));
        QVERIFY(shown.value(1).contains(QStringLiteral("Не удалось создать папку")));
    }

    void card_copies_run_their_borders_in_step()
    {
        const ClipItemPtr second = add(QStringLiteral("text"), QStringLiteral("второй"));
        const ClipItemPtr first = add(QStringLiteral("text"), QStringLiteral("первый"));
        open_window(true);
        const MainWindowProbe p(*_window);
        QTRY_VERIFY(card_of(first) && card_of(second));
        QTest::mouseClick(card_of(first)->copy_button, Qt::LeftButton);
        QTest::mouseClick(card_of(second)->copy_button, Qt::LeftButton);
        QCOMPARE(_writer->last().mime->text(), QStringLiteral("первый\r\n\r\nвторой"));
        AnimatedCopyButton* a = card_of(first)->copy_button;
        AnimatedCopyButton* b = card_of(second)->copy_button;
        QVERIFY(a->animation_active() && b->animation_active());
        QCOMPARE(a->animation_started_at(), b->animation_started_at());

        // A tab switch during the set: that tab's border for five seconds, the set open as long.
        _controller->view_model().switch_kind(ViewKind::attachment);
        AnimatedCopyButton* files = p.tab(ViewKind::attachment);
        QVERIFY(files->animation_active());
        QCOMPARE(files->animation_duration(), 5.0);
        QCOMPARE(_controller->rapid_copy().rapid_copy_timer.interval(), 5000);
        QVERIFY(!p.tab(ViewKind::all)->animation_active());
    }
};

QTEST_MAIN(TestWindowCopyBack)
#include "test_window_copy_back.moc"
