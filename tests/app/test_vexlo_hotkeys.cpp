// The real executable on a desktop with a window manager: its favourite hotkey pastes into another
// application, and its window hotkey shows the window, whichever application has the focus.

#include "desktop_session.h"
#include "history/history_store.h"
#include "test_env.h"
#include "view_model_fixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace vexlo;
using test::wait_until;

namespace {

int grab_error = 0;
int note_error(Display*, XErrorEvent* event)
{
    grab_error = event->error_code;
    return 0;
}

// True when some client other than this test holds Ctrl+Alt+<key> on the root window.
bool combination_held_elsewhere(KeySym keysym)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    grab_error = 0;
    XErrorHandler previous = XSetErrorHandler(note_error);
    XGrabKey(display, keycode, ControlMask | Mod1Mask, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool held = grab_error == BadAccess;
    if (!held)
        XUngrabKey(display, keycode, ControlMask | Mod1Mask, DefaultRootWindow(display));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return held;
}

bool main_window_visible()
{
    QByteArray output;
    return test::run_tool(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                   QStringLiteral("^Vexlo$")},
               &output)
        && !output.trimmed().isEmpty();
}

} // namespace

class TestVexloHotkeys : public QObject {
    Q_OBJECT

private slots:
    void favourite_and_window_hotkeys_work_system_wide()
    {
        test::WindowManager wm;
        QVERIFY(wm.running());
        test::TempDataHome home;
        {
            HistoryStore store;
            ClipItemPtr item = test::add_entry(store, QStringLiteral("f1"), QStringLiteral("text"),
                QStringLiteral("Подпись для писем"), 1000, "other", true);
            item->favorite_hotkey = QStringLiteral("Ctrl+Alt+1");
            store.save();
            store.close();
        }
        test::PasteTarget target;
        QVERIFY(target.start());

        QProcess vexlo;
        vexlo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vexlo.start(QStringLiteral(VEXLO_EXECUTABLE), {QStringLiteral("--background")});
        QVERIFY(vexlo.waitForStarted(10000));
        const bool ready = wait_until([] { return combination_held_elsewhere(XK_1); }, 20000);
        if (ready) {
            QVERIFY(target.activate());
            QVERIFY(test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}));
        }
        const bool pasted = ready && wait_until([&] { return !target.pastes.isEmpty(); }, 15000);
        const bool window_hotkey = pasted && combination_held_elsewhere(XK_v)
            && test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+v")})
            && wait_until(main_window_visible, 15000);
        vexlo.kill();
        vexlo.waitForFinished(5000);
        QVERIFY2(ready, "the favourite hotkey was never grabbed");
        QVERIFY(pasted);
        QCOMPARE(target.pastes.constFirst().text, QStringLiteral("Подпись для писем"));
        QVERIFY(window_hotkey);
    }
};

QTEST_MAIN(TestVexloHotkeys)
#include "test_vexlo_hotkeys.moc"
