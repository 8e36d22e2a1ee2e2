// The compositor watch on the real X server: a virtual screen composes nothing until a client takes the
// compositing manager's selection, and the watch follows that client starting and ending.

#include "platform/compositor.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <X11/Xlib.h>

using namespace vexlo;

class TestCompositorX11 : public QObject {
    Q_OBJECT

private slots:
    void follows_the_selection_owner()
    {
        const std::unique_ptr<CompositorWatch> watch = open_compositor_watch();
        QVERIFY(watch->available());
        QVERIFY(!watch->composited()); // Xvfb runs no compositor
        QSignalSpy changes(watch.get(), &CompositorWatch::composited_changed);

        // A stand-in compositor on a connection of its own.
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        const Atom selection = XInternAtom(display, name.constData(), False);
        const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, selection, owner, CurrentTime);
        XSync(display, False);
        QVERIFY(changes.wait(5000));
        QCOMPARE(changes.takeFirst().at(0).toBool(), true);
        QVERIFY(watch->composited());

        // The compositor ends: its connection closes and the selection has no owner any more.
        XCloseDisplay(display);
        QVERIFY(changes.wait(5000));
        QCOMPARE(changes.takeFirst().at(0).toBool(), false);
        QVERIFY(!watch->composited());
    }
};

QTEST_MAIN(TestCompositorX11)
#include "test_compositor_x11.moc"
