// The application controller without a window, on stand-ins of the platform (the recording fakes, and a
// reader and a PrintScreen key of this suite): a copy becomes an entry and the views are told, a write
// through the controller's clipboard writer is not captured, "Очистить текущий раздел" asks and clears what
// the view shows, and an account change from the sync client opens that account's history with the view
// state started afresh.

#include "cloud/cloud_sync.h"
#include "controller/controller_probes.h"
#include "controller/app_controller.h"
#include "controller/clipboard_capture.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_reader.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/settings.h"
#include "test_env.h"
#include "view_model_fixture.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <deque>
#include <memory>

using namespace vexlo;
using vexlo::test::add_entry;
using vexlo::test::digests_of;

namespace {

// A PrintScreen key that is pressed once, at the first poll.
class StandInPrintScreen : public PrintScreenKey {
public:
    std::optional<KeyPoll> poll() override
    {
        KeyPoll state;
        state.pressed_since_last = !_pressed;
        _pressed = true;
        return state;
    }

private:
    bool _pressed = false;
};

std::unique_ptr<QMimeData> text_content(const QString& text)
{
    auto content = std::make_unique<QMimeData>();
    content->setText(text);
    return content;
}

} // namespace

class TestAppController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::deque<std::unique_ptr<QMimeData>> _contents;
    std::unique_ptr<AppController> _controller;
    FakeClipboardWriter* _writer = nullptr; // owned by the controller

    void make_controller(std::unique_ptr<PrintScreenKey> key = nullptr)
    {
        PlatformParts parts;
        parts.clipboard_reader = std::make_unique<FakeClipboardReader>(_contents);
        parts.printscreen_key = std::move(key);
        auto writer = std::make_unique<FakeClipboardWriter>();
        _writer = writer.get();
        parts.clipboard_writer = std::move(writer);
        parts.sound_player = std::make_unique<FakeSoundPlayer>();
        _controller = std::make_unique<AppController>(*_store, *_settings, std::move(parts));
        _controller->start();
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _settings->device_name = QStringLiteral("TEST-PC");
        _store = std::make_unique<HistoryStore>();
    }

    void cleanup()
    {
        _controller.reset();
        _contents.clear();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void copy_becomes_an_entry_and_the_views_are_told()
    {
        make_controller();
        QSignalSpy changed(_controller.get(), &AppController::history_changed);
        QSignalSpy captured(_controller.get(), &AppController::clip_captured);
        _contents.push_back(text_content(QStringLiteral("mail me at someone@example.com")));
        _controller->capture().capture_clipboard(); // the clipboard's change notification
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->content, QStringLiteral("mail me at someone@example.com"));
        QCOMPARE(_store->items.first()->source_device, QStringLiteral("TEST-PC"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(captured.size(), 1);

        // The same text again only moves the entry: no new clip, no flash.
        _contents.push_back(text_content(QStringLiteral("mail me at someone@example.com")));
        _controller->capture().capture_clipboard();
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(captured.size(), 1);
    }

    void own_write_is_not_captured()
    {
        make_controller();
        QSignalSpy captured(_controller.get(), &AppController::clip_captured);
        QVERIFY(_controller->clipboard_writer().write_text(QStringLiteral("written by the program")));
        QVERIFY(_controller->ignoring_clipboard());
        QCOMPARE(_writer->writes.size(), size_t(1));
        QCOMPARE(_writer->last().mime->text(), QStringLiteral("written by the program"));
        _contents.push_back(text_content(QStringLiteral("written by the program")));
        _controller->capture().capture_clipboard(); // the write's change notification
        QVERIFY(!_controller->ignoring_clipboard());
        QVERIFY(_store->items.isEmpty());
        QCOMPARE(captured.size(), 0);

        _contents.clear();
        _contents.push_back(text_content(QStringLiteral("a foreign copy")));
        _controller->capture().capture_clipboard();
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(captured.size(), 1);
    }

    void printscreen_watcher_runs_from_start()
    {
        make_controller(std::make_unique<StandInPrintScreen>());
        QVERIFY(_controller->capture().printscreen_timer.isActive());
        QCOMPARE(_controller->capture().printscreen_timer.interval(), 35);
        ClipboardCaptureProbe {_controller->capture()}.poll_printscreen();
        QVERIFY(ClipboardCaptureProbe {_controller->capture()}.consume_printscreen_marker());
    }

    void start_happens_once()
    {
        make_controller();
        QVERIFY(_controller->started());
        QVERIFY(_controller->cleanup_timer().isActive());
        _controller->start();
        _contents.push_back(text_content(QStringLiteral("one")));
        _controller->capture().capture_clipboard();
        QCOMPARE(_store->items.size(), 1);
    }

    void clear_current_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QStringList>("server_ids");
        QTest::newRow("texts confirmed") << "text" << true << QStringList {"img", "fav_text"}
                                         << QStringList {"s-plain"};
        QTest::newRow("texts declined") << "text" << false << QStringList {"img", "plain", "fav_text"}
                                        << QStringList {};
        QTest::newRow("everything") << "all" << true << QStringList {"fav_text"} << QStringList {};
        QTest::newRow("favourites never")
            << "favorite" << true << QStringList {"img", "plain", "fav_text"} << QStringList {};
    }

    void clear_current()
    {
        QFETCH(QString, kind);
        QFETCH(bool, confirm);
        QFETCH(QStringList, remaining);
        QFETCH(QStringList, server_ids);
        add_entry(*_store, "img", "image", _home->root() + "/a.png", 50);
        add_entry(*_store, "plain", "text", "hello", 20)->server_id = "s-plain";
        add_entry(*_store, "fav_text", "text", "keep me", 10, "other", true, 10)->server_id = "s-fav";
        _store->save();
        make_controller();
        _controller->view_model().switch_kind(parse_view_kind(kind).value());

        QStringList asked;
        _controller->confirm_clear = [&](const QString& title, const QString& text) {
            asked << title << text;
            return confirm;
        };
        QSignalSpy confirmed(_controller.get(), &AppController::current_view_clear_confirmed);
        QSignalSpy changed(_controller.get(), &AppController::history_changed);
        _controller->clear_current();

        QCOMPARE(digests_of(_store->items), remaining);
        if (kind == QLatin1String("favorite")) {
            QVERIFY(asked.isEmpty());
            QCOMPARE(confirmed.size(), 0);
            return;
        }
        QCOMPARE(asked.value(0), QStringLiteral("Очистить историю"));
        QCOMPARE(confirmed.size(), confirm ? 1 : 0);
        QCOMPARE(changed.size(), confirm ? 1 : 0);
        if (confirm) {
            QCOMPARE(view_kind_name(confirmed[0][0].value<ViewKind>()), kind);
            QCOMPARE(confirmed[0][1].toStringList(), server_ids);
        }
    }

    void clear_current_without_a_confirmation_keeps_everything()
    {
        add_entry(*_store, "plain", "text", "hello", 20);
        _store->save();
        make_controller();
        _controller->clear_current(); // no view has set a question
        QCOMPARE(_store->items.size(), 1);
    }

    void account_change_from_the_sync_client_starts_the_views_afresh()
    {
        fill_texts(30);
        make_controller();
        ViewModel& view = _controller->view_model();
        view.switch_kind(ViewKind::text);
        view.page_items_for_kind(ViewKind::text);
        view.page_indices[ViewKind::text] = 1;
        _controller->selection().set_mode(true);
        _controller->selection().insert(_controller->item_key(*_store->items.first()));
        QSignalSpy switched(_controller.get(), &AppController::account_switched);
        QSignalSpy changed(_controller.get(), &AppController::history_changed);

        emit _controller->cloud_sync().account_owner_changed(QStringLiteral("abcd-1"));
        QCOMPARE(_store->owner, QStringLiteral("abcd-1"));
        QCOMPARE(switched.size(), 1);
        QCOMPARE(changed.size(), 0); // the views refresh once, on `account_switched`
        QCOMPARE(view.page_index(ViewKind::text), 0);
        QVERIFY(_controller->selection().empty());
        QVERIFY(!_controller->selection().mode());
        // The first account takes over a copy of the local history.
        QCOMPARE(view.matching_items_for_kind(ViewKind::text).size(), 30);

        emit _controller->cloud_sync().account_owner_changed(QStringLiteral("abcd-1")); // same owner: nothing
        QCOMPARE(switched.size(), 1);
    }

    void a_card_deletes_and_pins_through_the_controller()
    {
        fill_texts(2);
        make_controller();
        QSignalSpy messages(_controller.get(), &AppController::message_for_user);
        const ClipItemPtr first = _store->items.first();
        const ClipItemPtr second = _store->items.last();

        // Signed out, a local entry cannot be pinned (pinning uploads it): nothing changes.
        _controller->set_favorite(first, true);
        QVERIFY(!first->is_favorite);

        // A favourite is refused with the reason; a plain entry goes.
        first->is_favorite = true;
        _controller->delete_item(first);
        QCOMPARE(_store->items.size(), 2);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(1).toString(),
            QStringLiteral("Сначала уберите запись из избранного, затем удалите её"));
        _controller->delete_item(second);
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(messages.size(), 1);

        // Unpinning an entry without server id changes only the local state.
        _controller->set_favorite(first, false);
        QVERIFY(!first->is_favorite);
        QCOMPARE(first->favorite_created, 0.0);
    }

private:
    void fill_texts(int count)
    {
        for (int i = 0; i < count; ++i)
            add_entry(*_store, QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')), "text",
                QStringLiteral("entry %1").arg(i), 10000 - i);
        _store->save();
    }
};

QTEST_MAIN(TestAppController)
#include "test_app_controller.moc"
