// The raw key observer and the key injector on the real X server: keys typed through xdotool (another
// program injecting, as remote desktops do) are the user's; the injector's own Ctrl+V is synthetic,
// waits for the user's modifiers to be released, and reaches the focused window in any layout.

#include "platform/key_injector.h"
#include "platform/raw_key_observer.h"
#include "tool_process.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace vexlo;
using test::xdotool;

namespace {

struct Seen {
    int key;
    bool down;
    bool synthetic;
    quint32 code;
};

// A window of the suite that takes the focus and records the keys it receives.
class TargetWindow : public QRasterWindow {
public:
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 code;
    };
    QList<Press> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        presses.append({event->key(), event->modifiers(), event->nativeScanCode()});
    }
};

int index_of(const QList<Seen>& seen, int key, bool down, bool synthetic, int from = 0)
{
    for (int i = from; i < seen.size(); ++i) {
        if (seen[i].key == key && seen[i].down == down && seen[i].synthetic == synthetic)
            return i;
    }
    return -1;
}

bool set_layout(const QString& layouts)
{
    return test::run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}).exit_code == 0;
}

} // namespace

class TestKeysX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _display = XOpenDisplay(nullptr);
        QVERIFY(_display);
    }
    void cleanupTestCase() { XCloseDisplay(_display); }

    void init()
    {
        _observer = open_raw_key_observer();
        QVERIFY(_observer->available());
        _injector = open_key_injector();
        QVERIFY(_injector->available());
        _seen.clear();
        connect(_observer.get(), &RawKeyObserver::key_event, this, [this](const RawKeyEvent& event) {
            _seen.append({event.key, event.down, event.synthetic, event.native_code});
        });
    }
    void cleanup()
    {
        _injector.reset();
        _observer.reset();
        QVERIFY(set_layout(QStringLiteral("us")));
    }

    void keys_of_other_programs_are_typing()
    {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("ctrl+Print")}));
        // xdotool may release a modifier more than once; the order of the keys is what counts.
        QTRY_VERIFY(index_of(_seen, Qt::Key_Print, false, false) >= 0);
        const int a = index_of(_seen, Qt::Key_A, true, false);
        QVERIFY(a >= 0);
        QVERIFY(index_of(_seen, Qt::Key_A, false, false, a) > a);
        QVERIFY(index_of(_seen, Qt::Key_Control, true, false) >= 0);
        QVERIFY(index_of(_seen, Qt::Key_Print, true, false) >= 0);
        QVERIFY(index_of(_seen, Qt::Key_Print, false, false) >= 0);
        for (const Seen& seen : _seen)
            QVERIFY(!seen.synthetic);
    }

    void keys_are_named_by_the_current_keymap()
    {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("v")}));
        QTRY_COMPARE(_seen.size(), 2);
        const quint32 qwerty = _seen.first().code;
        QVERIFY(
            test::run_tool(QStringLiteral("setxkbmap"),
                {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"), QStringLiteral("dvorak")})
                .exit_code
            == 0);
        _seen.clear();
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("v")}));
        QTRY_COMPARE(_seen.size(), 2);
        QVERIFY(_seen.first().code != qwerty);
        QCOMPARE(_seen.first().key, int(Qt::Key_V));
    }

    void own_paste_is_synthetic_and_reaches_the_focused_window_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::newRow("English") << QStringLiteral("us") << 0;
        QTest::newRow("Russian active, English second") << QStringLiteral("us,ru") << 1;
        QTest::newRow("Russian first, V only in the second group") << QStringLiteral("ru,us") << 0;
    }
    void own_paste_is_synthetic_and_reaches_the_focused_window()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QVERIFY(set_layout(layouts));
        XkbLockGroup(_display, XkbUseCoreKbd, unsigned(group));
        XSync(_display, False);

        TargetWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QList<bool> done;
        _injector->send_paste([&done](bool sent) { done.append(sent); });
        QVERIFY(done.isEmpty()); // never inside the call
        QTRY_COMPARE(done, QList<bool> {true});
        QTRY_COMPARE(_seen.size(), 4);
        QCOMPARE(_seen[0].key, int(Qt::Key_Control));
        QVERIFY(_seen[0].down);
        QCOMPARE(_seen[1].key, int(Qt::Key_V));
        QVERIFY(_seen[1].down);
        QVERIFY(!_seen[2].down && !_seen[3].down);
        for (const Seen& seen : _seen)
            QVERIFY(seen.synthetic);

        QTRY_COMPARE(window.presses.size(), 2); // Ctrl, then V with Ctrl held
        const TargetWindow::Press& v = window.presses.last();
        QCOMPARE(v.modifiers & ~Qt::KeypadModifier, Qt::ControlModifier);
        QCOMPARE(v.code, _seen[1].code);
        if (group == 0 && layouts == QLatin1String("us"))
            QCOMPARE(v.key, int(Qt::Key_V));
    }

    void paste_waits_until_modifiers_are_released()
    {
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("alt")}));
        QTRY_COMPARE(_seen.size(), 2);
        QList<bool> done;
        _injector->send_paste([&done](bool sent) { done.append(sent); });
        // Ctrl may stay held (the paste needs it); Alt may not.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
        QTRY_COMPARE(done, QList<bool> {true});
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        QTRY_VERIFY(index_of(_seen, Qt::Key_Control, false, false) >= 0);
        const int alt_up = index_of(_seen, Qt::Key_Alt, false, false);
        const int v_down = index_of(_seen, Qt::Key_V, true, true);
        QVERIFY(alt_up >= 0);
        QVERIFY2(v_down > alt_up, "the paste went out while Alt was held");
    }

    void paste_goes_out_after_the_longest_wait()
    {
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("shift")}));
        QTRY_COMPARE(_seen.size(), 1);
        QList<bool> done;
        _injector->send_paste([&done](bool sent) { done.append(sent); });
        _injector->send_paste([&done](bool sent) { done.append(!sent); });
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5 * KeyInjector::max_modifier_wait_ms);
        QCOMPARE(done.first(), true);
        QVERIFY(index_of(_seen, Qt::Key_V, true, true) >= 0);
        QVERIFY(index_of(_seen, Qt::Key_Shift, false, false) < 0); // still held
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("shift")}));
        // The second paste was queued behind the first and goes out too.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 5 * KeyInjector::max_modifier_wait_ms);
        QCOMPARE(done.last(), false);
    }

private:
    Display* _display = nullptr;
    std::unique_ptr<RawKeyObserver> _observer;
    std::unique_ptr<KeyInjector> _injector;
    QList<Seen> _seen;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestKeysX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_keys_x11.moc"
