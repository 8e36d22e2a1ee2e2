// The real executable on a desktop with a window manager: its favourite hotkey pastes into another
// application, and its window hotkey shows the window, whichever application has the focus.

#include "app/single_instance.h"
#include "desktop_session.h"
#include "history/history_store.h"
#include "platform/local_peer.h"
#include "test_env.h"
#include "view_model_fixture.h"

#include <QGuiApplication>
#include <QLocalSocket>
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

// True once the program's event loop serves its channel, so that a key press from now on meets a program
// that has finished starting. A control request is answered without showing the window.
bool event_loop_serves()
{
    QLocalSocket socket;
    socket.connectToServer(local_server_path(SINGLE_INSTANCE_NAME));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("control|{}");
    socket.waitForBytesWritten(1000);
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
        reply += socket.readAll();
    reply += socket.readAll();
    return !reply.isEmpty();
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
        const bool ready = wait_until(event_loop_serves, 20000)
            && wait_until([] { return combination_held_elsewhere(XK_1); }, 20000);
        bool pasted = false;
        if (ready) {
            QVERIFY(target.activate());
            QVERIFY(test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}));
            pasted = wait_until([&] { return !target.pastes.isEmpty(); }, 10000);
        }
        const bool window_hotkey = pasted && combination_held_elsewhere(XK_v)
            && test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+v")})
            && wait_until(main_window_visible, 15000);
        vexlo.kill();
        vexlo.waitForFinished(5000);
        QVERIFY2(ready, "the favourite hotkey was never grabbed");
        QVERIFY2(pasted, qPrintable(QStringLiteral("the target saw:\n") + target.transcript.join(QLatin1Char('\n'))));
        QCOMPARE(target.pastes.constFirst().text, QStringLiteral("Подпись для писем"));
        QVERIFY(window_hotkey);
    }
};

QTEST_MAIN(TestVexloHotkeys)
#include "test_vexlo_hotkeys.moc"
