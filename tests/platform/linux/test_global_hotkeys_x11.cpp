// Global hotkeys on the real X server: keys sent by xdotool (another client, as a user would type)
// trigger them with any lock modifier on and in any layout group, also again after a window of the
// program grabbed the keyboard before their release; a combination another client grabbed first is
// reported taken. A new keymap moves the grabs without letting go of those that stay.

#include "platform/global_hotkeys.h"
#include "tool_process.h"
#include "x11_grab_changes.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace vexlo;
using test::xdotool;

namespace {

const QKeyCombination ctrl_alt_v(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V);

// Modifier state of the core keyboard as the server sees it now.
unsigned modifier_state(Display* display)
{
    XkbStateRec state {};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

using Grabs = std::vector<x11::PassiveGrab>;

} // namespace

Q_DECLARE_METATYPE(Grabs)

class TestGlobalHotkeysX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _display = XOpenDisplay(nullptr);
        QVERIFY(_display);
    }
    void cleanupTestCase()
    {
        if (_display) {
            XkbLockGroup(_display, XkbUseCoreKbd, 0);
            XCloseDisplay(_display);
        }
        // The display is shared with the suites that follow: leave the plain keymap behind.
        test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
    }

    void init()
    {
        _hotkeys = open_global_hotkeys();
        QVERIFY(_hotkeys->available());
        _triggered = std::make_unique<QSignalSpy>(_hotkeys.get(), &GlobalHotkeys::triggered);
    }
    void cleanup()
    {
        _triggered.reset();
        _hotkeys.reset();
    }

    void triggered_with_lock_modifiers_data()
    {
        QTest::addColumn<QStringList>("locks");
        QTest::addColumn<unsigned>("mask");
        QTest::newRow("no lock") << QStringList {} << 0u;
        QTest::newRow("caps lock") << QStringList {QStringLiteral("Caps_Lock")} << unsigned(LockMask);
        QTest::newRow("num lock") << QStringList {QStringLiteral("Num_Lock")} << unsigned(Mod2Mask);
        QTest::newRow("caps and num lock")
            << QStringList {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")} << unsigned(LockMask | Mod2Mask);
    }
    void triggered_with_lock_modifiers()
    {
        QFETCH(QStringList, locks);
        QFETCH(unsigned, mask);
        QCOMPARE(_hotkeys->register_hotkey(7, ctrl_alt_v), GlobalHotkeys::Result::registered);
        for (const QString& lock : locks)
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
        QCOMPARE(modifier_state(_display) & (LockMask | Mod2Mask), mask);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        QCOMPARE(_triggered->first().first().toInt(), 7);
        for (const QString& lock : locks)
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
        QCOMPARE(modifier_state(_display) & (LockMask | Mod2Mask), 0u);
    }

    void held_keys_fire_once()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        unsigned delay = 0, interval = 0;
        QVERIFY(XkbGetAutoRepeatRate(_display, XkbUseCoreKbd, &delay, &interval));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        // Long enough for the server to repeat the key several times (repeats show no sign elsewhere).
        QTest::qWait(int(delay + 6 * interval));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("v"), QStringLiteral("alt"), QStringLiteral("ctrl")}));
        QCOMPARE(_triggered->size(), 1);
        // The next real press fires again.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 2, 20000);
    }

    void triggered_while_a_window_of_this_program_has_the_focus()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        QRasterWindow window;
        window.resize(160, 90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
    }

    void fires_again_after_a_window_of_this_program_took_the_release()
    {
        // A popup opened by the hotkey grabs the keyboard before the user lets go of the keys.
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        QRasterWindow window;
        window.resize(160, 90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        QVERIFY(window.setKeyboardGrabEnabled(true));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("v"), QStringLiteral("alt"), QStringLiteral("ctrl")}));
        QTest::qWait(50);
        window.setKeyboardGrabEnabled(false);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 2, 20000);
    }

    void other_modifiers_do_not_trigger()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        QCOMPARE(_hotkeys->register_hotkey(2, QKeyCombination(Qt::MetaModifier, Qt::Key_F5)),
            GlobalHotkeys::Result::registered);
        // Ctrl+Shift+Alt+V is another combination; the Meta+F5 press after it proves it was handled.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+alt+v"), QStringLiteral("super+F5")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        QCOMPARE(_triggered->first().first().toInt(), 2);
    }

    void unregistered_hotkeys_are_released()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        QCOMPARE(_hotkeys->register_hotkey(2, QKeyCombination(Qt::ControlModifier, Qt::Key_F9)),
            GlobalHotkeys::Result::registered);
        _hotkeys->unregister_hotkey(1);
        _hotkeys->unregister_hotkey(42); // unknown: ignored
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v"), QStringLiteral("ctrl+F9")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        QCOMPARE(_triggered->first().first().toInt(), 2);
        // Released for real: another client can grab it now.
        XGrabKey(_display, XKeysymToKeycode(_display, XK_v), ControlMask | Mod1Mask, DefaultRootWindow(_display), True,
            GrabModeAsync, GrabModeAsync);
        XSync(_display, False);
        XUngrabKey(_display, XKeysymToKeycode(_display, XK_v), ControlMask | Mod1Mask, DefaultRootWindow(_display));
        XSync(_display, False);

        _hotkeys->unregister_all();
        QCOMPARE(_hotkeys->register_hotkey(3, QKeyCombination(Qt::ControlModifier, Qt::Key_F10)),
            GlobalHotkeys::Result::registered);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F9"), QStringLiteral("ctrl+F10")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 2, 20000);
        QCOMPARE(_triggered->at(1).first().toInt(), 3);
    }

    void held_by_another_client_is_taken_data()
    {
        QTest::addColumn<unsigned>("extra");
        QTest::newRow("the plain combination") << 0u;
        QTest::newRow("only its Num Lock variant") << unsigned(Mod2Mask);
    }
    void held_by_another_client_is_taken()
    {
        QFETCH(unsigned, extra);
        const QKeyCombination ctrl_shift_k(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K);
        const KeyCode k = XKeysymToKeycode(_display, XK_k);
        XGrabKey(_display, k, ControlMask | ShiftMask | extra, DefaultRootWindow(_display), True, GrabModeAsync,
            GrabModeAsync);
        XSync(_display, False);
        QCOMPARE(_hotkeys->register_hotkey(5, ctrl_shift_k), GlobalHotkeys::Result::taken);
        // Nothing of the failed attempt stays grabbed, and the id is free.
        XUngrabKey(_display, k, ControlMask | ShiftMask | extra, DefaultRootWindow(_display));
        XSync(_display, False);
        QCOMPARE(_hotkeys->register_hotkey(5, ctrl_shift_k), GlobalHotkeys::Result::registered);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+k")}));
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        QCOMPARE(_triggered->first().first().toInt(), 5);
    }

    void one_combination_has_one_id()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        QCOMPARE(_hotkeys->register_hotkey(2, ctrl_alt_v), GlobalHotkeys::Result::taken);
        // Re-registering an id replaces its combination.
        QCOMPARE(_hotkeys->register_hotkey(1, QKeyCombination(Qt::ControlModifier, Qt::Key_F11)),
            GlobalHotkeys::Result::registered);
        QCOMPARE(_hotkeys->register_hotkey(2, ctrl_alt_v), GlobalHotkeys::Result::registered);
    }

    void invalid_combinations_data()
    {
        QTest::addColumn<QKeyCombination>("combination");
        QTest::newRow("no key") << QKeyCombination(Qt::ControlModifier, Qt::Key(0));
        QTest::newRow("unknown key") << QKeyCombination(Qt::ControlModifier, Qt::Key_unknown);
        QTest::newRow("a key without an X name") << QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0);
    }
    void invalid_combinations()
    {
        QFETCH(QKeyCombination, combination);
        QCOMPARE(_hotkeys->register_hotkey(1, combination), GlobalHotkeys::Result::invalid);
    }

    void follows_a_new_keymap()
    {
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        const auto keycode_of_v = [] {
            // A fresh connection reads the keymap as it is now.
            Display* display = XOpenDisplay(nullptr);
            const KeyCode keycode = XKeysymToKeycode(display, XK_v);
            XCloseDisplay(display);
            return keycode;
        };
        const KeyCode qwerty_v = keycode_of_v();
        // Dvorak puts V on another key: the hotkey moves with it.
        QCOMPARE(
            test::run_tool(QStringLiteral("setxkbmap"),
                {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"), QStringLiteral("dvorak")})
                .exit_code,
            0);
        QVERIFY(keycode_of_v() != qwerty_v);
        QTRY_VERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}) && _triggered->size() > 0);
        QCOMPARE(_triggered->first().first().toInt(), 1);
        QCOMPARE(
            test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}).exit_code,
            0);
    }

    void works_in_the_second_layout_group()
    {
        QCOMPARE(
            test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ru")}).exit_code,
            0);
        XkbLockGroup(_display, XkbUseCoreKbd, 1);
        XSync(_display, False);
        QCOMPARE(_hotkeys->register_hotkey(1, ctrl_alt_v), GlobalHotkeys::Result::registered);
        // The physical keys of Ctrl+Alt+V while the Russian group is active (that key types "м" there).
        const KeyCode keys[] = {XKeysymToKeycode(_display, XK_Control_L), XKeysymToKeycode(_display, XK_Alt_L),
            XKeysymToKeycode(_display, XK_v)};
        for (KeyCode key : keys)
            XTestFakeKeyEvent(_display, key, True, CurrentTime);
        for (int i = 2; i >= 0; --i)
            XTestFakeKeyEvent(_display, keys[i], False, CurrentTime);
        XSync(_display, False);
        QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        XkbLockGroup(_display, XkbUseCoreKbd, 0);
        XSync(_display, False);
        QCOMPARE(
            test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}).exit_code,
            0);
    }

    void grab_changes_touch_only_what_moved_data()
    {
        QTest::addColumn<Grabs>("before");
        QTest::addColumn<Grabs>("after");
        QTest::addColumn<Grabs>("added");
        QTest::addColumn<Grabs>("removed");
        const Grabs v_on_55 {{55, 0x0c}, {55, 0x0e}, {55, 0x1c}, {55, 0x1e}};
        QTest::newRow("same keymap, other order")
            << v_on_55 << Grabs {{55, 0x1e}, {55, 0x0c}, {55, 0x1c}, {55, 0x0e}} << Grabs {} << Grabs {};
        QTest::newRow("key moved") << v_on_55 << Grabs {{47, 0x0c}, {47, 0x0e}, {47, 0x1c}, {47, 0x1e}}
                                   << Grabs {{47, 0x0c}, {47, 0x0e}, {47, 0x1c}, {47, 0x1e}} << v_on_55;
        QTest::newRow("a second keycode in another group")
            << Grabs {{55, 0x0c}} << Grabs {{55, 0x0c}, {60, 0x0c}} << Grabs {{60, 0x0c}} << Grabs {};
        QTest::newRow("Num Lock on another modifier bit")
            << Grabs {{55, 0x0c}, {55, 0x1c}} << Grabs {{55, 0x0c}, {55, 0x2c}} << Grabs {{55, 0x2c}}
            << Grabs {{55, 0x1c}};
        QTest::newRow("key gone") << v_on_55 << Grabs {} << Grabs {} << v_on_55;
        QTest::newRow("duplicates") << Grabs {{55, 0x0c}, {55, 0x0c}} << Grabs {{55, 0x0c}} << Grabs {} << Grabs {};
    }
    void grab_changes_touch_only_what_moved()
    {
        QFETCH(Grabs, before);
        QFETCH(Grabs, after);
        QFETCH(Grabs, added);
        QFETCH(Grabs, removed);
        const x11::GrabChanges changes = x11::grab_changes(before, after);
        QVERIFY(changes.added == added);
        QVERIFY(changes.removed == removed);
    }

    // The first key another program injects through XTest switches the server to that device's keymap
    // (a keymap notification to every client) while the rest of its keys follow at once; a hotkey
    // typed that way must still fire.
    void a_hotkey_typed_right_after_a_keymap_change_fires()
    {
        // Several hotkeys, as the program holds: the one typed is moved last.
        const Qt::Key others[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(
                _hotkeys->register_hotkey(i + 1, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, others[i])),
                GlobalHotkeys::Result::registered);
        }
        QCOMPARE(_hotkeys->register_hotkey(9, ctrl_alt_v), GlobalHotkeys::Result::registered);
        for (int round = 0; round < 10; ++round) {
            QCOMPARE(test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")})
                         .exit_code,
                0);
            _triggered->clear();
            // Typed while this program's event loop runs, as a user's keys come.
            QProcess typing;
            typing.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+v")});
            QVERIFY(typing.waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(typing.state(), QProcess::NotRunning, 20000);
            QCOMPARE(typing.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(_triggered->size(), 1, 20000);
        }
    }

private:
    Display* _display = nullptr;
    std::unique_ptr<GlobalHotkeys> _hotkeys;
    std::unique_ptr<QSignalSpy> _triggered;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestGlobalHotkeysX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_global_hotkeys_x11.moc"
