// The hotkey table, the paste of entries and the smart-paste state machine, on recording stand-ins of
// the desktop: no real keyboard, clipboard or window is involved.

#include "controller/controller_probes.h"
#include "controller/app_controller.h"
#include "controller/clipboard_capture.h"
#include "controller/hotkey_controller.h"
#include "controller/hotkey_parts.h"
#include "controller/hotkey_registration.h"
#include "controller/paste_automation.h"
#include "controller/smart_paste_sequence.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_focused_window.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_key_injector.h"
#include "platform/fake/fake_raw_key_observer.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexlo;

namespace {

const QKeyCombination ctrl_v(Qt::ControlModifier, Qt::Key_V);

QKeyCombination combination(const char* text)
{
    return *hotkey_combination(QString::fromLatin1(text));
}

// What a write put on the clipboard, for comparisons: "text:…", "image:WxH", "files:…", "mixed:…".
QString describe(const FakeClipboardWriter::Write& write)
{
    if (write.kind == FakeClipboardWriter::Write::Kind::files)
        return QStringLiteral("files:") + write.paths.join(QLatin1Char('|'));
    const QMimeData& mime = *write.mime;
    if (mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        return QStringLiteral("image:%1x%2").arg(image.width()).arg(image.height());
    }
    if (mime.hasHtml())
        return QStringLiteral("mixed:") + mime.text();
    if (mime.hasUrls())
        return QStringLiteral("urls:") + mime.urls().constFirst().toLocalFile();
    return QStringLiteral("text:") + mime.text();
}

// The desktop stand-ins and the objects under test, wired as the application wires them.
struct Rig {
    FakeClipboardWriter writer;
    FakeKeyInjector keys;
    FakeFocusedWindow focus;
    FakeGlobalHotkeys hotkeys;
    FakeRawKeyObserver observer;
    PasteAutomation paste {writer, keys, focus, nullptr};
    SmartPasteSequence smart {writer, keys, hotkeys, focus};
    // Every paste's keys and what the clipboard held when they went out.
    QStringList pasted;

    Rig()
    {
        QObject::connect(&paste, &PasteAutomation::paste_sent, &paste, [this](bool) { note_paste(); });
        QObject::connect(&smart, &SmartPasteSequence::part_pasted, &smart, [this](int) { note_paste(); });
    }

    void note_paste() { pasted.append(writer.writes.empty() ? QStringLiteral("nothing") : describe(writer.last())); }
};

QString write_png(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

class PasteLogicTest : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void quick_paste_of_a_text_pastes_its_plain_text()
    {
        Rig rig;
        int closed = 0, sounds = 0;
        rig.paste.hooks.close_quick_paste_popup = [&] { ++closed; };
        rig.paste.hooks.play_copy_sound = [&] { ++sounds; };
        rig.focus.focused = 7;
        rig.focus.remember(); // the trigger fired over window 7
        rig.focus.focused = 99; // the popup took the focus

        ClipItemPtr item = make_clip_item(ClipKind::text, QStringLiteral("plain words"), 1, QString());
        item->rich_html = QStringLiteral("<b>rich</b> words");
        QElapsedTimer clock;
        clock.start();
        rig.paste.quick_paste_item(item);
        QCOMPARE(closed, 1);
        QVERIFY(rig.writer.writes.empty()); // 85 ms later
        QTRY_COMPARE(rig.writer.writes.size(), size_t(1));
        QCOMPARE(sounds, 1);
        QVERIFY(!rig.writer.last().mime->hasHtml());
        QCOMPARE(rig.writer.last().mime->text(), QStringLiteral("plain words"));
        QCOMPARE(rig.focus.focused, 7); // the focus went back before the keys
        QCOMPARE(rig.keys.pastes_requested, 0);
        QTRY_COMPARE(rig.pasted, QStringList {QStringLiteral("text:plain words")});
        QVERIFY(clock.elapsed() >= PasteAutomation::quick_paste_delay_ms + PasteAutomation::paste_keys_delay_ms);
        QVERIFY(rig.writer.ignoring()); // its change notification will not be captured
    }

    void quick_paste_of_images_and_files()
    {
        QTemporaryDir dir;
        Rig rig;
        const QString png = write_png(dir, QStringLiteral("a.png"), 30, 20);
        PasteAutomationProbe {rig.paste}.perform_quick_paste_item(make_clip_item(ClipKind::image, png, 1, QString()));
        QTRY_COMPARE(rig.pasted, QStringList {QStringLiteral("image:30x20")});

        // An image that does not load pastes nothing.
        PasteAutomationProbe {rig.paste}.perform_quick_paste_item(
            make_clip_item(ClipKind::image, dir.filePath(QStringLiteral("gone.png")), 1, QString()));
        const QString report = dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(test::write_file(report, "%PDF-1.4"));
        PasteAutomationProbe {rig.paste}.perform_quick_paste_item(
            make_clip_item(ClipKind::attachment, report, 1, QString()));
        QTRY_COMPARE(rig.pasted.size(), 2);
        QCOMPARE(rig.pasted.at(1), QStringLiteral("files:") + report);
        QCOMPARE(rig.writer.writes.size(), size_t(2));

        // Where the file list cannot be written the file goes out as its URL.
        rig.writer.succeed = false;
        PasteAutomationProbe {rig.paste}.perform_quick_paste_item(
            make_clip_item(ClipKind::attachment, report, 1, QString()));
        QCOMPARE(rig.writer.writes.size(), size_t(2));
        rig.writer.succeed = true;

        // An attachment with neither a local file nor a cloud copy: nothing.
        PasteAutomationProbe {rig.paste}.perform_quick_paste_item(
            make_clip_item(ClipKind::attachment, QStringLiteral("x.bin"), 1, {}));
        QTest::qWait(PasteAutomation::paste_keys_delay_ms * 2);
        QCOMPARE(rig.pasted.size(), 2);
        QCOMPARE(rig.keys.pastes_requested, 2);
    }

    void a_failed_write_sends_no_keys()
    {
        Rig rig;
        rig.writer.succeed = false;
        QVERIFY(!rig.paste.paste_text(QStringLiteral("lost")));
        QTest::qWait(PasteAutomation::paste_keys_delay_ms * 2);
        QCOMPARE(rig.keys.pastes_requested, 0);
    }

    void download_flags_paste_only_the_awaited_file()
    {
        Rig rig;
        QVERIFY(!rig.paste.paste_after_download(QStringLiteral("any.png")));
        rig.paste.quick_paste_download_after_copy = false;
        // Without a cloud client a cloud-only image cannot be fetched: nothing waits.
        ClipItemPtr cloud_image = make_clip_item(ClipKind::image, QString(), 1, QString());
        cloud_image->is_thumbnail = true;
        cloud_image->remote_file_name = QStringLiteral("u/remote.png");
        rig.paste.quick_paste_image(cloud_image);
        QVERIFY(!rig.paste.quick_paste_download_after_copy);
    }

    void hotkey_table_at_start()
    {
        HistoryStore store;
        Settings settings;
        Rig rig;
        for (int i = 0; i < 11; ++i) {
            ClipItemPtr item = make_clip_item(ClipKind::text, QStringLiteral("fav %1").arg(i), 100 - i, {});
            item->is_favorite = true;
            item->favorite_hotkey = QStringLiteral("Ctrl+Alt+%1").arg(i % 10);
            store.items.append(item);
        }
        store.items[3]->favorite_hotkey = QStringLiteral("Ctrl+Alt+Del"); // not registrable: id 103 stays unused
        store.items[10]->favorite_hotkey = QStringLiteral("Ctrl+Alt+F9");
        ClipItemPtr image = make_clip_item(ClipKind::image, QStringLiteral("x.png"), 1, {});
        image->is_favorite = true;
        image->favorite_hotkey = QStringLiteral("Ctrl+Alt+I");
        store.items.prepend(image); // only texts get hotkeys
        rig.hotkeys.taken.append(combination("Ctrl+Alt+E"));

        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        HotkeyControllerProbe {controller}.setup_hotkey();
        QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::window), combination("Ctrl+Alt+V"));
        QVERIFY(!rig.hotkeys.registered.contains(hotkey_ids::quick_menu)); // the double tap opens the menu
        QVERIFY(!rig.hotkeys.registered.contains(hotkey_ids::expanded_layout)); // taken by another program
        QVERIFY(controller.double_modifier()->enabled());
        QList<int> favourite_ids = controller.favorite_hotkeys().keys();
        QCOMPARE(favourite_ids, (QList<int> {100, 101, 102, 104, 105, 106, 107, 108, 109}));
        QCOMPARE(controller.favorite_hotkeys().value(104)->content, QStringLiteral("fav 4"));
        QCOMPARE(rig.hotkeys.registered.value(109), combination("Ctrl+Alt+9"));
        QVERIFY(!rig.hotkeys.registered.values().contains(combination("Ctrl+Alt+F9"))); // the eleventh

        // A favourite's hotkey pastes its plain text into the window the user works in.
        rig.focus.focused = 42;
        QVERIFY(rig.hotkeys.press(combination("Ctrl+Alt+2")));
        QCOMPARE(rig.focus.remembered, 42);
        QTRY_COMPARE(rig.pasted, QStringList {QStringLiteral("text:fav 2")});

        // An entry unpinned meanwhile pastes nothing.
        controller.favorite_hotkeys().value(101)->is_favorite = false;
        QVERIFY(rig.hotkeys.press(combination("Ctrl+Alt+1")));
        QTest::qWait(PasteAutomation::paste_keys_delay_ms * 2);
        QCOMPARE(rig.pasted.size(), 1);
        QCOMPARE(rig.keys.pastes_requested, 1);

        // Dispatch of the other ids.
        QSignalSpy window(&controller, &HotkeyController::toggle_window_requested);
        QSignalSpy menu(&controller, &HotkeyController::quick_menu_requested);
        QSignalSpy expanded(&controller, &HotkeyController::expanded_layout_toggle_requested);
        controller.handle_hotkey(1);
        controller.handle_hotkey(2);
        controller.handle_hotkey(3);
        controller.handle_hotkey(103);
        controller.handle_hotkey(55);
        QCOMPARE(window.count(), 1);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(expanded.count(), 1);

        // Quitting lets go of everything.
        controller.unregister_hotkeys();
        QVERIFY(rig.hotkeys.registered.isEmpty());
        QVERIFY(!controller.double_modifier()->enabled());
    }

    void quick_menu_trigger_modes()
    {
        HistoryStore store;
        Settings settings;
        Rig rig;
        double now = 50.0;
        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        controller.double_tap_clock = [&now] { return now; };
        HotkeyControllerProbe {controller}.setup_hotkey();
        QSignalSpy menu(&controller, &HotkeyController::quick_menu_requested);
        const auto double_tap = [&](int key, bool synthetic = false) {
            for (int i = 0; i < 2; ++i) {
                rig.observer.send(key, true, synthetic);
                now += 0.1;
                rig.observer.send(key, false, synthetic);
                now += 0.1;
            }
        };

        rig.focus.focused = 5;
        double_tap(Qt::Key_Control);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(rig.focus.remembered, 5);
        double_tap(Qt::Key_Control, true); // the program's own keys
        QCOMPARE(menu.count(), 1);

        QVERIFY(controller.apply_quick_menu_trigger(QuickMenuTrigger::hotkey, QStringLiteral("Ctrl+Alt+X")));
        QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::quick_menu), combination("Ctrl+Alt+X"));
        double_tap(Qt::Key_Control);
        QCOMPARE(menu.count(), 1);
        QVERIFY(rig.hotkeys.press(combination("Ctrl+Alt+X")));
        QCOMPARE(menu.count(), 2);

        QVERIFY(controller.apply_quick_menu_trigger(QuickMenuTrigger::double_alt, QStringLiteral("Ctrl+Alt+X")));
        QVERIFY(!rig.hotkeys.registered.contains(hotkey_ids::quick_menu));
        double_tap(Qt::Key_Alt);
        QCOMPARE(menu.count(), 3);

        // A taken menu hotkey is reported.
        rig.hotkeys.taken.append(combination("Ctrl+Alt+M"));
        QVERIFY(!controller.apply_quick_menu_trigger(QuickMenuTrigger::hotkey, QStringLiteral("Ctrl+Alt+M")));
        QCOMPARE(controller.last_registration(), GlobalHotkeys::Result::taken);
    }

    void double_tap_falls_back_to_the_menu_hotkey_without_a_key_observer()
    {
        HistoryStore store;
        Settings settings;
        Rig rig;
        rig.observer.is_available = false;
        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        HotkeyControllerProbe {controller}.setup_hotkey();
        QVERIFY(!controller.double_modifier()->available());
        QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::quick_menu), combination("Ctrl+Alt+X"));
    }

    void assigning_a_favourite_hotkey()
    {
        HistoryStore store;
        Settings settings;
        Rig rig;
        ClipItemPtr item = make_clip_item(ClipKind::text, QStringLiteral("signature"), 1, {});
        item->is_favorite = true;
        store.items.append(item);
        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        HotkeyControllerProbe {controller}.setup_hotkey();
        QVERIFY(controller.favorite_hotkeys().isEmpty());

        controller.set_favorite_hotkey(item, QString()); // an empty editor changes nothing
        QVERIFY(item->favorite_hotkey.isEmpty());
        controller.set_favorite_hotkey(item, QStringLiteral("Ctrl+Shift+S"));
        QCOMPARE(item->favorite_hotkey, QStringLiteral("Ctrl+Shift+S"));
        QCOMPARE(controller.favorite_hotkeys().value(100), item);

        // A combination that cannot be registered is kept on the entry but does nothing.
        rig.hotkeys.taken.append(combination("Ctrl+Shift+T"));
        controller.set_favorite_hotkey(item, QStringLiteral("Ctrl+Shift+T"));
        QCOMPARE(item->favorite_hotkey, QStringLiteral("Ctrl+Shift+T"));
        QVERIFY(controller.favorite_hotkeys().isEmpty());
        QVERIFY(!rig.hotkeys.registered.contains(100));
    }

    void smart_paste_arming_rules()
    {
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("p.png"), 8, 8);
        const QList<ClipboardPart> set {{"text", "a"}, {"image", png}};
        {
            Rig rig;
            QVERIFY(!rig.smart.prepare_smart_paste_sequence({{"text", "a"}, {"text", "b"}}));
            QVERIFY(!rig.smart.prepare_smart_paste_sequence({{"image", png}, {"file", png}}));
            QVERIFY(rig.smart.prepare_smart_paste_sequence(set));
            QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::smart_paste), ctrl_v);
            QVERIFY(rig.smart.smart_paste_expiry_timer.isActive());
            QCOMPARE(rig.smart.smart_paste_expiry_timer.interval(), 60000);
            rig.smart.cancel_smart_paste();
            QVERIFY(!rig.smart.armed());
            QVERIFY(rig.hotkeys.registered.isEmpty());
            QVERIFY(!rig.smart.smart_paste_expiry_timer.isActive());
        }
        {
            Rig rig;
            rig.hotkeys.taken.append(ctrl_v);
            QVERIFY(!rig.smart.prepare_smart_paste_sequence(set));
            QVERIFY(!rig.smart.armed());
        }
        {
            Rig rig;
            rig.keys.is_available = false;
            QVERIFY(!rig.smart.prepare_smart_paste_sequence(set));
        }
        {
            Rig rig;
            rig.hotkeys.is_available = false;
            QVERIFY(!rig.smart.prepare_smart_paste_sequence(set));
        }
        {
            // Unused for a minute, it disarms by itself.
            Rig rig;
            rig.smart.smart_paste_expiry_timer.setInterval(30);
            QVERIFY(rig.smart.prepare_smart_paste_sequence(set));
            QTRY_VERIFY(!rig.smart.armed());
            QVERIFY(rig.hotkeys.registered.isEmpty());
            QVERIFY(!rig.hotkeys.press(ctrl_v)); // Ctrl+V reaches the application again
        }
    }

    void smart_paste_pastes_part_by_part_data()
    {
        QTest::addColumn<QStringList>("kinds"); // "text:…", "image", "missing-image", "file", "missing-file"
        QTest::addColumn<QStringList>("pasted");
        QTest::addColumn<QString>("restored");

        QTest::newRow("text, image, text") << QStringList {"text:first  \n", "image", "text:second"}
                                           << QStringList {"text:first", "image:40x30", "text:second"}
                                           << QStringLiteral("mixed:first  \n\r\n\r\nsecond");
        QTest::newRow("two texts in a row get an empty line")
            << QStringList {"text:one", "text:two\t", "image"}
            << QStringList {"text:one\r\n\r\n", "text:two", "image:40x30"} << QStringLiteral("mixed:one\r\n\r\ntwo\t");
        QTest::newRow("a deleted image is skipped at once")
            << QStringList {"text:a", "missing-image", "image", "text:b"}
            << QStringList {"text:a", "image:40x30", "text:b"} << QStringLiteral("mixed:a\r\n\r\nb");
        QTest::newRow("files are pasted but not restored")
            << QStringList {"text:a", "file", "missing-file", "image"}
            << QStringList {"text:a", "files:FILE", "image:40x30"} << QStringLiteral("mixed:a");
    }

    void smart_paste_pastes_part_by_part()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, pasted);
        QFETCH(QString, restored);
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("pic.png"), 40, 30);
        const QString file = QFileInfo(dir.filePath(QStringLiteral("notes.odt"))).absoluteFilePath();
        QVERIFY(test::write_file(file, "odt"));
        QList<ClipboardPart> set;
        for (const QString& kind : kinds) {
            if (kind.startsWith(QLatin1String("text:")))
                set.append({QStringLiteral("text"), kind.mid(5)});
            else if (kind == QLatin1String("image"))
                set.append({QStringLiteral("image"), png});
            else if (kind == QLatin1String("missing-image"))
                set.append({QStringLiteral("image"), dir.filePath(QStringLiteral("deleted.png"))});
            else if (kind == QLatin1String("file"))
                set.append({QStringLiteral("file"), file});
            else
                set.append({QStringLiteral("file"), dir.filePath(QStringLiteral("deleted.odt"))});
        }
        pasted.replaceInStrings(QStringLiteral("FILE"), file);

        Rig rig;
        QVERIFY(rig.smart.prepare_smart_paste_sequence(set));
        QSignalSpy finished(&rig.smart, &SmartPasteSequence::sequence_finished);
        rig.focus.focused = 3;
        QElapsedTimer clock;
        clock.start();
        rig.smart.perform_smart_paste(); // the action of hotkey id 4
        QVERIFY(rig.smart.performing());
        QVERIFY(!rig.smart.armed());
        QVERIFY(!rig.hotkeys.registered.contains(hotkey_ids::smart_paste)); // its own Ctrl+V goes through
        QVERIFY(finished.wait(10000));
        QCOMPARE(rig.pasted, pasted);
        // One interval per part pasted, none for skipped ones.
        QVERIFY(clock.elapsed() >= (pasted.size() - 1) * SmartPasteSequence::step_interval_ms);
        QVERIFY(clock.elapsed() < (pasted.size() + 2) * SmartPasteSequence::step_interval_ms);
        QCOMPARE(describe(rig.writer.last()), restored);
        QVERIFY(rig.writer.last().mime->html().contains(QLatin1String("data:image/png;base64,")));
        // Armed again: the next Ctrl+V within a minute pastes the set once more.
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(rig.smart.armed());
        QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::smart_paste), ctrl_v);
    }

    void smart_paste_through_the_hotkey_table_and_its_cancels()
    {
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("pic.png"), 40, 30);
        HistoryStore store;
        Settings settings;
        Rig rig;
        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        HotkeyControllerProbe {controller}.setup_hotkey();
        const QList<ClipboardPart> set {{"text", "one"}, {"image", png}, {"text", "two"}};
        QVERIFY(rig.smart.prepare_smart_paste_sequence(set));

        // Ctrl+V pressed by the user: the first part goes out, then a foreign copy disarms it and the
        // remaining parts are not pasted over what the user copied.
        rig.focus.focused = 8;
        QVERIFY(rig.hotkeys.press(ctrl_v));
        QCOMPARE(rig.focus.remembered, 8);
        QTRY_COMPARE(rig.pasted.size(), 1);
        rig.smart.cancel_smart_paste();
        QTest::qWait(SmartPasteSequence::step_interval_ms * 2);
        QCOMPARE(rig.pasted, QStringList {QStringLiteral("text:one")});
        QCOMPARE(rig.writer.writes.size(), size_t(1));
        QVERIFY(!rig.smart.armed());
        QVERIFY(!rig.smart.performing());
        QVERIFY(!rig.hotkeys.press(ctrl_v));
    }

    void a_favourite_paste_while_armed_does_not_start_the_sequence()
    {
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("pic.png"), 40, 30);
        HistoryStore store;
        Settings settings;
        Rig rig;
        HotkeyController controller(
            store, settings, rig.hotkeys, rig.observer, rig.focus, rig.paste, rig.smart, nullptr);
        HotkeyControllerProbe {controller}.setup_hotkey();
        QVERIFY(rig.smart.prepare_smart_paste_sequence({{"text", "one"}, {"image", png}}));
        rig.keys.hold = true;
        QVERIFY(rig.paste.paste_text(QStringLiteral("favourite")));
        QTRY_COMPARE(rig.keys.pastes_requested, 1);
        // While the program's own Ctrl+V is on its way, Ctrl+V is not taken over.
        QVERIFY(!rig.hotkeys.registered.contains(hotkey_ids::smart_paste));
        QVERIFY(rig.smart.armed());
        rig.keys.complete_held();
        QCOMPARE(rig.hotkeys.registered.value(hotkey_ids::smart_paste), ctrl_v);
        QVERIFY(rig.smart.armed());
        QVERIFY(!rig.smart.performing());
    }

    void smart_paste_waits_for_held_modifiers()
    {
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("pic.png"), 40, 30);
        Rig rig;
        QVERIFY(rig.smart.prepare_smart_paste_sequence({{"text", "one"}, {"image", png}}));
        rig.keys.hold = true; // the user still holds Alt: the keys wait
        rig.smart.perform_smart_paste();
        QTRY_COMPARE(rig.keys.pastes_requested, 1);
        QTest::qWait(SmartPasteSequence::step_interval_ms + 100);
        // The next part is not written while the first one's keys are still waiting.
        QCOMPARE(rig.writer.writes.size(), size_t(1));
        rig.keys.hold = false;
        rig.keys.complete_held();
        QTRY_COMPARE(rig.pasted, (QStringList {QStringLiteral("text:one"), QStringLiteral("image:40x30")}));
        QTRY_VERIFY(rig.smart.armed());
    }

    void the_controller_arms_and_a_foreign_copy_disarms()
    {
        QTemporaryDir dir;
        const QString png = write_png(dir, QStringLiteral("pic.png"), 40, 30);
        HistoryStore store;
        Settings settings;
        PlatformParts parts;
        auto writer = std::make_unique<FakeClipboardWriter>();
        FakeClipboardWriter* written = writer.get();
        parts.clipboard_writer = std::move(writer);
        parts.sound_player = std::make_unique<FakeSoundPlayer>();
        parts.keyboard = std::make_unique<KeyboardParts>();
        auto hotkeys = std::make_unique<FakeGlobalHotkeys>();
        FakeGlobalHotkeys* grabbed = hotkeys.get();
        parts.keyboard->hotkeys = std::move(hotkeys);
        parts.keyboard->keys = std::make_unique<FakeKeyInjector>();
        parts.keyboard->focus = std::make_unique<FakeFocusedWindow>();
        parts.keyboard->key_observer = std::make_unique<FakeRawKeyObserver>();
        AppController controller(store, settings, std::move(parts));
        controller.start();
        QVERIFY(controller.paste_hotkeys());
        QCOMPARE(grabbed->registered.value(hotkey_ids::window), combination("Ctrl+Alt+V"));

        // The rapid-copy set arms through the controller's smart paste, which is the real one here.
        QVERIFY(controller.smart_paste().prepare_smart_paste_sequence({{"text", "a"}, {"image", png}}));
        QCOMPARE(grabbed->registered.value(hotkey_ids::smart_paste), ctrl_v);
        // The program's own write is no foreign copy...
        QVERIFY(written->write_text(QStringLiteral("own")));
        controller.capture().capture_clipboard();
        QVERIFY(controller.paste_hotkeys()->smart_paste().armed());
        // ...another program's copy disarms at once.
        controller.capture().capture_clipboard();
        QVERIFY(!controller.paste_hotkeys()->smart_paste().armed());
        QVERIFY(!grabbed->registered.contains(hotkey_ids::smart_paste));

        controller.shut_down();
        QVERIFY(grabbed->registered.isEmpty());
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_MAIN(PasteLogicTest)
#include "test_paste_logic.moc"
