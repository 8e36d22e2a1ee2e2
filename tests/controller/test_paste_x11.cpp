// Hotkeys, the double tap and pasting on a real X server with a window manager, into the suite's target
// application: keys are typed with xdotool (through XTest, as remote-desktop tools type), the program
// grabs, watches and sends keys through the platform's X11 backends. A signal spy stands in for the
// quick paste popup.

#include "controller/controller_probes.h"
#include "controller/hotkey_controller.h"
#include "controller/hotkey_parts.h"
#include "controller/hotkey_registration.h"
#include "controller/paste_automation.h"
#include "controller/smart_paste_sequence.h"
#include "desktop_session.h"
#include "history/history_store.h"
#include "platform/clipboard_writer.h"
#include "platform/focused_window.h"
#include "platform/global_hotkeys.h"
#include "platform/key_injector.h"
#include "platform/raw_key_observer.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace vexlo;
using test::run_tool;
using test::wait_until;

namespace {

constexpr int paste_timeout_ms = 15000;

bool xdotool(const QStringList& arguments)
{
    return run_tool(QStringLiteral("xdotool"), arguments);
}

ClipItemPtr favourite(const QString& text, const QString& hotkey, double created)
{
    ClipItemPtr item = make_clip_item(ClipKind::text, text, created, QString());
    item->is_favorite = true;
    item->favorite_hotkey = hotkey;
    return item;
}

} // namespace

class PasteX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_wm.running());
        _home = std::make_unique<test::TempDataHome>();
        _store = std::make_unique<HistoryStore>();
        _store->items.append(favourite(QStringLiteral("Избранное: первое"), QStringLiteral("Ctrl+Alt+1"), 3));
        _store->items.append(favourite(QStringLiteral("Second favourite"), QStringLiteral("Ctrl+Alt+2"), 2));
        _settings = std::make_unique<Settings>();

        _writer = open_clipboard_writer();
        _keys = open_key_injector();
        _focus = open_focused_window();
        _hotkeys = open_global_hotkeys();
        _observer = open_raw_key_observer();
        QVERIFY(_keys->available());
        QVERIFY(_hotkeys->available());
        QVERIFY(_observer->available());
        QVERIFY(_focus->available());
        _paste = std::make_unique<PasteAutomation>(*_writer, *_keys, *_focus, nullptr);
        _smart = std::make_unique<SmartPasteSequence>(*_writer, *_keys, *_hotkeys, *_focus);
        _controller = std::make_unique<HotkeyController>(
            *_store, *_settings, *_hotkeys, *_observer, *_focus, *_paste, *_smart, nullptr);
        HotkeyControllerProbe {*_controller}.setup_hotkey();
        QCOMPARE(_controller->favorite_hotkeys().size(), 2);
        QVERIFY(_controller->double_modifier()->enabled());

        _target = std::make_unique<test::PasteTarget>();
        QVERIFY(_target->start());
    }

    void cleanupTestCase()
    {
        if (_controller)
            _controller->unregister_hotkeys();
        _target.reset();
    }

    void init()
    {
        QVERIFY(_target->activate());
        _target->clear();
    }

    void favourite_hotkey_pastes_into_the_focused_application()
    {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}));
        QVERIFY2(wait_until([&] { return !_target->pastes.isEmpty(); }, paste_timeout_ms),
            qPrintable(_target->transcript.join(QLatin1Char('\n'))));
        QCOMPARE(_target->pastes.constFirst().text, QStringLiteral("Избранное: первое"));
        QCOMPARE(_target->content(), QStringLiteral("Избранное: первое"));
    }

    void favourite_hotkey_waits_for_held_modifiers()
    {
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+2")}));
        QTest::qWait(300); // the user keeps the keys down; the event loop runs meanwhile
        const qint64 released_at = test::monotonic_ns();
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+2")}));
        QVERIFY(wait_until([&] { return !_target->pastes.isEmpty(); }, paste_timeout_ms));
        QVERIFY(_target->pastes.constFirst().at_ns > released_at);
        QCOMPARE(_target->pastes.constFirst().text, QStringLiteral("Second favourite"));
        QCOMPARE(_target->content(), QStringLiteral("Second favourite"));
        QVERIFY2(!_target->keys.contains(QStringLiteral("Ctrl+Alt+V")), qPrintable(_target->keys.join(',')));
    }

    void quick_paste_gives_the_focus_back_first()
    {
        // The trigger fires over the target; then a window of its own takes the focus, as the popup does.
        QVERIFY(_focus->remember());
        test::PasteTarget popup;
        QVERIFY(popup.start());
        _paste->quick_paste_item(make_clip_item(ClipKind::text, QStringLiteral("back home"), 1, QString()));
        QVERIFY(wait_until([&] { return !_target->pastes.isEmpty(); }, paste_timeout_ms));
        QCOMPARE(_target->pastes.constFirst().text, QStringLiteral("back home"));
        QVERIFY(popup.pastes.isEmpty());
    }

    void lock_modifiers_do_not_break_a_hotkey_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("Caps Lock") << QStringLiteral("Caps_Lock");
        QTest::newRow("Num Lock") << QStringLiteral("Num_Lock");
    }

    void lock_modifiers_do_not_break_a_hotkey()
    {
        QFETCH(QString, lock);
        QVERIFY(xdotool({QStringLiteral("key"), lock})); // on
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}));
        const bool arrived = wait_until([&] { return !_target->pastes.isEmpty(); }, paste_timeout_ms);
        QVERIFY(xdotool({QStringLiteral("key"), lock})); // off again
        QVERIFY(arrived);
        QCOMPARE(_target->pastes.constFirst().text, QStringLiteral("Избранное: первое"));
    }

    void a_combination_held_by_another_client_is_taken()
    {
        Display* other = XOpenDisplay(nullptr);
        QVERIFY(other);
        const KeyCode t = XKeysymToKeycode(other, XK_t);
        XGrabKey(other, t, ControlMask | Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        QVERIFY(!_controller->register_hotkey(QStringLiteral("Ctrl+Alt+T"), 3));
        QCOMPARE(_controller->last_registration(), GlobalHotkeys::Result::taken);
        XUngrabKey(other, t, ControlMask | Mod1Mask, DefaultRootWindow(other));
        XCloseDisplay(other);
        // Once the other client lets go, the combination is free.
        QTRY_VERIFY(_controller->register_hotkey(QStringLiteral("Ctrl+Alt+T"), 3));
        QVERIFY(_controller->register_hotkey(_settings->expanded_hotkey, 3));
    }

    void double_ctrl_opens_the_quick_menu_but_own_pastes_never_do()
    {
        QSignalSpy menu(_controller.get(), &HotkeyController::quick_menu_requested);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
            QStringLiteral("Control_L"), QStringLiteral("Control_L")}));
        QVERIFY(wait_until([&] { return menu.count() >= 1; }, paste_timeout_ms));
        QCOMPARE(menu.count(), 1);

        // Two pastes of the program itself: two Ctrl taps in quick succession, which must not count.
        QVERIFY(_paste->paste_text(QStringLiteral("one ")));
        QVERIFY(wait_until([&] { return _target->pastes.size() == 1; }, paste_timeout_ms));
        QVERIFY(_paste->paste_text(QStringLiteral("two")));
        QVERIFY(wait_until([&] { return _target->pastes.size() == 2; }, paste_timeout_ms));
        QCOMPARE(_target->pastes.at(0).text, QStringLiteral("one "));
        QCOMPARE(_target->pastes.at(1).text, QStringLiteral("two"));
        QCOMPARE(_target->content(), QStringLiteral("one two"));
        // A user's tap right after still counts as a first tap only.
        QTest::qWait(100);
        QCOMPARE(menu.count(), 1);
    }

    void smart_paste_delivers_text_image_text_in_order()
    {
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        const QString png = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(png, "PNG"));

        test::PasteTarget rich(true);
        QVERIFY(rich.start());
        QSignalSpy menu(_controller.get(), &HotkeyController::quick_menu_requested);
        QSignalSpy finished(_smart.get(), &SmartPasteSequence::sequence_finished);
        QVERIFY(
            _smart->prepare_smart_paste_sequence({{"text", "Первая часть"}, {"image", png}, {"text", "Вторая часть"}}));

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}));
        QVERIFY(wait_until([&] { return rich.pastes.size() == 3; }, paste_timeout_ms));
        QCOMPARE(rich.pastes.at(0).text, QStringLiteral("Первая часть"));
        QCOMPARE(rich.pastes.at(1).image, QStringLiteral("64x48"));
        QCOMPARE(rich.pastes.at(2).text, QStringLiteral("Вторая часть"));
        QVERIFY(rich.pastes.at(1).at_ns - rich.pastes.at(0).at_ns > 300 * 1000000LL); // one part at a time

        // The whole set is back on the clipboard and Ctrl+V is taken over again.
        QVERIFY(wait_until([&] { return finished.count() == 1; }, paste_timeout_ms));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(_smart->armed());
        const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
        QVERIFY(restored && restored->hasHtml());
        QVERIFY(restored->html().contains(QLatin1String("data:image/png;base64,")));
        // Three own Ctrl+V in a row opened no menu and started no second run.
        QCOMPARE(menu.count(), 0);
        QCOMPARE(rich.pastes.size(), 3);

        // A favourite pasted while armed reaches the application instead of starting the set.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+2")}));
        QVERIFY(wait_until([&] { return rich.pastes.size() == 4; }, paste_timeout_ms));
        QCOMPARE(rich.pastes.at(3).text, QStringLiteral("Second favourite"));
        QVERIFY(_smart->armed());
        QVERIFY(!_smart->performing());
        _smart->cancel_smart_paste();
    }

private:
    test::WindowManager _wm;
    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<ClipboardWriter> _writer;
    std::unique_ptr<KeyInjector> _keys;
    std::unique_ptr<FocusedWindow> _focus;
    std::unique_ptr<GlobalHotkeys> _hotkeys;
    std::unique_ptr<RawKeyObserver> _observer;
    std::unique_ptr<PasteAutomation> _paste;
    std::unique_ptr<SmartPasteSequence> _smart;
    std::unique_ptr<HotkeyController> _controller;
    std::unique_ptr<test::PasteTarget> _target;
};

QTEST_MAIN(PasteX11Test)
#include "test_paste_x11.moc"
