// The focused window and the keyboard layout switch on the real X server: the focus goes back to a
// window of another client without a window manager and, with openbox running, through the manager;
// the Russian / English label and switch follow the XKB groups setxkbmap configures.

#include "platform/focused_window.h"
#include "platform/keyboard_layout.h"
#include "tool_process.h"
#include "window_manager_probe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace vexlo;

namespace {

bool set_layout(const QString& layouts)
{
    return test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}).exit_code == 0;
}

} // namespace

class TestFocusLayoutX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _display = XOpenDisplay(nullptr);
        QVERIFY(_display);
    }
    void cleanupTestCase()
    {
        stop_window_manager();
        XCloseDisplay(_display);
        QVERIFY(set_layout(QStringLiteral("us")));
    }

    void focus_returns_without_a_window_manager()
    {
        auto focus = open_focused_window();
        QVERIFY(focus->available());
        const Window first = map_window(), second = map_window();
        XSetInputFocus(_display, first, RevertToParent, CurrentTime);
        XSync(_display, False);
        QVERIFY(focus->remember());
        XSetInputFocus(_display, second, RevertToParent, CurrentTime);
        XSync(_display, False);
        QCOMPARE(focused(), second);
        QVERIFY(focus->restore());
        QTRY_COMPARE_WITH_TIMEOUT(focused(), first, 20000);

        // A window that is gone cannot take the focus back.
        XDestroyWindow(_display, first);
        XSync(_display, False);
        QVERIFY(!focus->restore());
        focus->forget();
        QVERIFY(!focus->restore());
        XDestroyWindow(_display, second);
        XSync(_display, False);
    }

    void focus_returns_through_the_window_manager()
    {
        start_window_manager();
        auto focus = open_focused_window();
        const Window first = map_window(), second = map_window();
        // The manager focuses a window it has just mapped; activating the newest one first waits until
        // it has handled both maps, so that none of them takes the focus away from `first` afterwards.
        activate(second);
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), second, 20000);
        activate(first);
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), first, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), first, 20000);
        QVERIFY(focus->remember());
        activate(second);
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), second, 20000);
        QVERIFY(focus->restore());
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), first, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(focused(), first, 20000);
        XDestroyWindow(_display, first);
        XDestroyWindow(_display, second);
        XSync(_display, False);
        stop_window_manager();
    }

    void layout_label_and_toggle_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("labels"); // now, after one toggle, after two
        QTest::addColumn<QList<int>>("groups"); // the same for the active group
        QTest::newRow("English only") << QStringLiteral("us") << 0
                                      << QStringList {QStringLiteral("ЯЗ"), QStringLiteral("ЯЗ"), QStringLiteral("ЯЗ")}
                                      << QList<int> {0, 0, 0};
        QTest::newRow("English and Russian")
            << QStringLiteral("us,ru") << 0
            << QStringList {QStringLiteral("EN"), QStringLiteral("RU"), QStringLiteral("EN")} << QList<int> {0, 1, 0};
        QTest::newRow("Russian first") << QStringLiteral("ru,us") << 0
                                       << QStringList {QStringLiteral("RU"), QStringLiteral("EN"), QStringLiteral("RU")}
                                       << QList<int> {0, 1, 0};
        QTest::newRow("Russian and German")
            << QStringLiteral("de,ru") << 1
            << QStringList {QStringLiteral("ЯЗ"), QStringLiteral("ЯЗ"), QStringLiteral("ЯЗ")} << QList<int> {1, 1, 1};
        QTest::newRow("a third layout active goes to Russian")
            << QStringLiteral("us,de,ru") << 1
            << QStringList {QStringLiteral("ЯЗ"), QStringLiteral("RU"), QStringLiteral("EN")} << QList<int> {1, 2, 0};
    }
    void layout_label_and_toggle()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, groups);
        QVERIFY(set_layout(layouts));
        XkbLockGroup(_display, XkbUseCoreKbd, unsigned(group));
        XSync(_display, False);
        auto layout = open_keyboard_layout();
        QVERIFY(layout->available());
        for (int step = 0; step < 3; ++step) {
            QCOMPARE(layout->current_label(), labels.at(step));
            QCOMPARE(active_group(), groups.at(step));
            layout->toggle();
        }
    }

private:
    Window map_window()
    {
        const Window window = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 10, 10, 120, 80, 0, 0, 0);
        XMapWindow(_display, window);
        XSync(_display, False);
        // Mapped at once without a manager; a manager maps it when it has framed it.
        [[maybe_unused]] const bool mapped = QTest::qWaitFor([&] {
            XWindowAttributes attributes {};
            XGetWindowAttributes(_display, window, &attributes);
            return attributes.map_state == IsViewable;
        });
        return window;
    }

    Window focused()
    {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(_display, &window, &revert);
        return window;
    }

    Window active_window()
    {
        const Atom property = XInternAtom(_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window window = 0;
        if (XGetWindowProperty(_display, DefaultRootWindow(_display), property, 0, 1, False, XA_WINDOW, &type, &format,
                &count, &remaining, &data)
                == Success
            && data && count == 1)
            window = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return window;
    }

    // Another program (a pager) asking the manager to activate a window.
    void activate(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        XSendEvent(
            _display, DefaultRootWindow(_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(_display, False);
    }

    int active_group()
    {
        XkbStateRec state {};
        XkbGetState(_display, XkbUseCoreKbd, &state);
        return state.group;
    }

    void start_window_manager()
    {
        _window_manager = std::make_unique<QProcess>();
        _window_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _window_manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(_window_manager->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(has_window_manager(), 10000);
        QVERIFY(test::window_manager_maps_windows());
    }

    bool has_window_manager()
    {
        // The WM_S0 selection has a live owner only while a window manager runs; the check property on the
        // root window can outlive the manager that set it.
        if (XGetSelectionOwner(_display, XInternAtom(_display, "WM_S0", False)) == None)
            return false;
        const Atom check = XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(_display, DefaultRootWindow(_display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &remaining, &data)
                == Success
            && count == 1;
        if (data)
            XFree(data);
        return found;
    }

    void stop_window_manager()
    {
        if (!_window_manager)
            return;
        _window_manager->terminate();
        if (!_window_manager->waitForFinished(5000))
            _window_manager->kill();
        _window_manager.reset();
        // The manager's check window goes with it: later cases see a desktop without one.
        const Atom check = XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False);
        XDeleteProperty(_display, DefaultRootWindow(_display), check);
        XSync(_display, False);
    }

    Display* _display = nullptr;
    std::unique_ptr<QProcess> _window_manager;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestFocusLayoutX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_focus_layout_x11.moc"
