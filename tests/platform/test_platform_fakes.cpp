// The recording fakes that logic tests use in place of the desktop: what they record, and the
// clipboard writer's ignore state, which the fake shares with the real writers.

#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_file_reveal.h"
#include "platform/fake/fake_focused_window.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_key_injector.h"
#include "platform/fake/fake_keyboard_layout.h"
#include "platform/fake/fake_raw_key_observer.h"
#include "platform/fake/fake_sound_player.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

class TestPlatformFakes : public QObject {
    Q_OBJECT

private slots:
    void writer_records_writes_and_swallows_one_change_each()
    {
        FakeClipboardWriter writer;
        QVERIFY(writer.write_text(QStringLiteral("t"), QStringLiteral("<b>t</b>")));
        QCOMPARE(writer.last().mime->text(), QStringLiteral("t"));
        QCOMPARE(writer.last().mime->html(), QStringLiteral("<b>t</b>"));
        QVERIFY(writer.consume_own_change());
        QVERIFY(!writer.consume_own_change());

        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(writer.write_image(image));
        QVERIFY(writer.last().mime->hasImage());
        QVERIFY(!writer.write_image(QImage()));
        QCOMPARE(writer.writes.size(), 2u);

        QVERIFY(writer.write_files({QStringLiteral("relative.txt")}, QStringLiteral("beside")));
        QCOMPARE(writer.last().kind, FakeClipboardWriter::Write::Kind::files);
        QCOMPARE(writer.last().paths, QStringList {QDir::current().absoluteFilePath(QStringLiteral("relative.txt"))});
        QCOMPARE(writer.last().text, QStringLiteral("beside"));
        QVERIFY(!writer.write_files({}));
        writer.reset_clipboard_ignore();
        QVERIFY(!writer.ignoring());

        // A write that fails leaves nothing to swallow.
        writer.succeed = false;
        QVERIFY(!writer.write_text(QStringLiteral("lost")));
        QVERIFY(!writer.ignoring());
    }

    void writer_delayed_reset_runs_on_the_event_loop()
    {
        FakeClipboardWriter writer;
        QVERIFY(writer.write_text(QStringLiteral("x"), {}, ClipboardWriter::IgnoreReset::after_delay));
        QVERIFY(writer.ignoring());
        QTRY_VERIFY_WITH_TIMEOUT(!writer.ignoring(), 5000);
    }

    void hotkeys_register_press_and_refuse()
    {
        FakeGlobalHotkeys hotkeys;
        const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V);
        hotkeys.taken.append(QKeyCombination(Qt::ControlModifier, Qt::Key_C));
        QSignalSpy triggered(&hotkeys, &GlobalHotkeys::triggered);
        QCOMPARE(hotkeys.register_hotkey(1, combination), GlobalHotkeys::Result::registered);
        QCOMPARE(hotkeys.register_hotkey(2, combination), GlobalHotkeys::Result::taken);
        QCOMPARE(
            hotkeys.register_hotkey(3, QKeyCombination(Qt::ControlModifier, Qt::Key_C)), GlobalHotkeys::Result::taken);
        QCOMPARE(hotkeys.register_hotkey(4, QKeyCombination(Qt::ControlModifier, Qt::Key_unknown)),
            GlobalHotkeys::Result::invalid);
        QVERIFY(hotkeys.press(combination));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().toInt(), 1);
        hotkeys.unregister_hotkey(1);
        QVERIFY(!hotkeys.press(combination));
        hotkeys.is_available = false;
        QCOMPARE(hotkeys.register_hotkey(1, combination), GlobalHotkeys::Result::unavailable);
    }

    void injector_completes_later_or_when_released()
    {
        FakeKeyInjector injector;
        QList<bool> done;
        injector.send_paste([&done](bool sent) { done.append(sent); });
        QVERIFY(done.isEmpty());
        QTRY_COMPARE(done, QList<bool> {true});
        injector.hold = true;
        injector.send_paste([&done](bool sent) { done.append(sent); });
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 1);
        injector.complete_held();
        QCOMPARE(done.size(), 2);
        QCOMPARE(injector.pastes_requested, 2);
        QCOMPARE(injector.pastes_sent, 2);
    }

    void observer_layout_focus_sound_and_reveal()
    {
        FakeRawKeyObserver observer;
        QSignalSpy keys(&observer, &RawKeyObserver::key_event);
        observer.tap(Qt::Key_Control, true);
        QCOMPARE(keys.size(), 2);
        const RawKeyEvent first = keys.first().first().value<RawKeyEvent>();
        QCOMPARE(first.key, int(Qt::Key_Control));
        QVERIFY(first.down && first.synthetic);

        FakeKeyboardLayout layout;
        QCOMPARE(layout.current_label(), QStringLiteral("EN"));
        layout.toggle();
        QCOMPARE(layout.current_label(), QStringLiteral("RU"));
        layout.layouts = {QStringLiteral("EN")};
        layout.active = 0;
        layout.toggle();
        QCOMPARE(layout.current_label(), QStringLiteral("ЯЗ"));

        FakeFocusedWindow focus;
        focus.focused = 7;
        QVERIFY(focus.remember());
        focus.focused = 9;
        QVERIFY(focus.restore());
        QCOMPARE(focus.focused, 7);

        FakeSoundPlayer sound;
        QSignalSpy finished(&sound, &SoundPlayer::finished);
        sound.play(QStringLiteral("copy.wav"));
        QCOMPARE(sound.played, QStringList {QStringLiteral("copy.wav")});
        QTRY_COMPARE(finished.size(), 1);

        FakeFileReveal reveal;
        QVERIFY(reveal.reveal(QStringLiteral("/tmp/a.pdf")));
        QCOMPARE(reveal.revealed, QStringList {QStringLiteral("/tmp/a.pdf")});
    }
};

QTEST_GUILESS_MAIN(TestPlatformFakes)
#include "test_platform_fakes.moc"
