// Reading the real X clipboard as other processes fill it: text, HTML, images, file lists, a password
// manager's secret, a huge text, an owner that never answers; and the PrintScreen watcher. Every case
// runs twice: through Qt's clipboard and through the X11 reader of its own connection.

#include "foreign_clipboard.h"
#include "platform/clipboard_files.h"
#include "platform/clipboard_platform.h"
#include "platform/clipboard_reader.h"
#include "platform/clipboard_snapshot.h"
#include "platform/printscreen_key.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace vexlo;

namespace {

QByteArray png_of(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return image;
}

} // namespace

class TestClipboardX11 : public QObject {
    Q_OBJECT

public:
    explicit TestClipboardX11(bool own_connection)
        : _own_connection(own_connection)
    {
    }

private slots:
    void initTestCase()
    {
        _reader = _own_connection ? open_clipboard_reader(QGuiApplication::clipboard())
                                  : make_qt_clipboard_reader(QGuiApplication::clipboard());
    }

    void init()
    {
        _foreign = std::make_unique<test::ForeignClipboard>();
        _spy = std::make_unique<QSignalSpy>(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    }
    void cleanup()
    {
        _spy.reset();
        _foreign.reset();
        // The owner's exit is one more change; let it arrive before the next case watches for changes.
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
    }

    void text_without_protocol_atoms()
    {
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), QStringLiteral("Привет, мир").toUtf8()));
        const auto content = copy_out();
        QCOMPARE(content->text(), QStringLiteral("Привет, мир"));
        const QStringList live = QGuiApplication::clipboard()->mimeData()->formats();
        QVERIFY2(live.contains(QStringLiteral("TARGETS")), qPrintable(live.join(',')));
        QCOMPARE(content_formats(live), QStringList {QStringLiteral("text/plain")});
        QVERIFY(!clipboard_privacy(*content).exclude);
    }

    void text_with_html_from_one_owner()
    {
        QVERIFY(_foreign->owner({QStringLiteral("text/plain=a < b"), QStringLiteral("text/html=<b>a &lt; b</b>")}));
        const auto content = copy_out();
        QCOMPARE(content->text(), QStringLiteral("a < b"));
        QCOMPARE(content->html(), QStringLiteral("<b>a &lt; b</b>"));
        QVERIFY(!content->hasImage());
    }

    void image_with_text_takes_both_but_no_html()
    {
        QTemporaryDir dir;
        const QImage picture = pattern(80, 60);
        QFile file(dir.filePath(QStringLiteral("p.png")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png_of(picture)) > 0);
        file.close();
        QVERIFY(_foreign->owner({QStringLiteral("image=@") + file.fileName(), QStringLiteral("text/plain=picture"),
            QStringLiteral("text/html=<img src=\"x\">")}));
        const auto content = copy_out();
        QVERIFY(content->hasImage());
        const QImage image = qvariant_cast<QImage>(content->imageData());
        QCOMPARE(image.size(), picture.size());
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), picture);
        QCOMPARE(content->text(), QStringLiteral("picture"));
        QVERIFY(!content->hasHtml());
    }

    void png_from_xclip()
    {
        const QImage picture = pattern(800, 600);
        QVERIFY(_foreign->xclip(QStringLiteral("image/png"), png_of(picture)));
        const auto content = copy_out();
        QCOMPARE(qvariant_cast<QImage>(content->imageData()).convertToFormat(QImage::Format_RGB32), picture);
    }

    void file_lists_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("uri-list") << QStringLiteral("text/uri-list") << QByteArray();
        QTest::newRow("gnome") << QStringLiteral("x-special/gnome-copied-files") << QByteArray("copy\n");
        QTest::newRow("mate") << QStringLiteral("x-special/mate-copied-files") << QByteArray("cut\n");
    }

    void file_lists()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, prefix);
        QTemporaryDir dir;
        const QString one = dir.filePath(QStringLiteral("один файл.txt"));
        const QString two = dir.filePath(QStringLiteral("two.pdf"));
        for (const QString& path : {one, two}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        const QByteArray list
            = prefix + QUrl::fromLocalFile(one).toEncoded() + "\n" + QUrl::fromLocalFile(two).toEncoded();
        QVERIFY(_foreign->xclip(format, list));
        const auto content = copy_out();
        QCOMPARE(clipboard_local_file_paths(*content), (QStringList {one, two}));
    }

    void password_manager_secret_is_not_read()
    {
        QVERIFY(_foreign->owner(
            {QStringLiteral("text/plain=hunter2"), QStringLiteral("x-kde-passwordManagerHint=secret")}));
        const auto content = copy_out();
        QVERIFY(clipboard_privacy(*content).exclude);
        QVERIFY(!content->hasText());

        QVERIFY(
            _foreign->owner({QStringLiteral("text/plain=public"), QStringLiteral("x-kde-passwordManagerHint=other")}));
        const auto plain = copy_out();
        QVERIFY(!clipboard_privacy(*plain).exclude);
        QCOMPARE(plain->text(), QStringLiteral("public"));
    }

    void huge_text_arrives_whole()
    {
        QByteArray text;
        text.reserve(12 << 20);
        for (int line = 0; text.size() < (12 << 20); ++line)
            text += "line " + QByteArray::number(line) + " of a very long copied log file\n";
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), text));
        const auto content = copy_out();
        QCOMPARE(content->text().toUtf8(), text);
    }

    void owner_that_never_answers_is_given_up_on()
    {
        QVERIFY(_foreign->owner({QStringLiteral("--hang"), QStringLiteral("text/plain=never")}));
        QTRY_VERIFY_WITH_TIMEOUT(_spy->count() > 0, 10000);
        // The window's timers keep running while the reader waits (Qt's own reading blocks instead).
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();
        std::unique_ptr<QMimeData> content;
        _reader->read([&](std::unique_ptr<QMimeData> copy) { content = std::move(copy); });
        QTRY_VERIFY_WITH_TIMEOUT(content != nullptr, 20000);
        QVERIFY(!content->hasText());
        if (_own_connection)
            QVERIFY(ticks > 10);
        // The next owner is read as usual.
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "after the silent one"));
        QCOMPARE(copy_out()->text(), QStringLiteral("after the silent one"));
    }

    void changes_in_quick_succession_arrive_in_order()
    {
        if (!_own_connection)
            QSKIP("Qt's reading is synchronous");
        QVERIFY(_foreign->owner({QStringLiteral("text/plain=first")}));
        QTRY_VERIFY_WITH_TIMEOUT(_spy->count() > 0, 10000);
        std::vector<QString> texts;
        // More reads than the reader has slots: the late ones share the newest content.
        for (int i = 0; i < 40; ++i)
            _reader->read([&](std::unique_ptr<QMimeData> copy) { texts.push_back(copy->text()); });
        QTRY_COMPARE_WITH_TIMEOUT(int(texts.size()), 40, 10000);
        QCOMPARE(texts.front(), QStringLiteral("first"));
        QCOMPARE(texts.back(), QStringLiteral("first"));
    }

    // An owner that lists atoms that do not exist and answers the text in 32-bit items.
    void hostile_owner_replies()
    {
        if (!_own_connection)
            QSKIP("Qt's reading is covered by the cases above");
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom html = XInternAtom(display, "text/html", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        QTRY_VERIFY_WITH_TIMEOUT(_spy->count() > 0, 10000);

        std::unique_ptr<QMimeData> content;
        _reader->read([&](std::unique_ptr<QMimeData> copy) { content = std::move(copy); });
        int requests = 0;
        while (!content && requests < 100) {
            QTest::qWait(2);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                ++requests;
                if (request.target == targets) {
                    const long listed[] = {long(targets), 0x7fffff0, long(utf8), 0x7ffffff, long(html)};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(listed), 5);
                } else if (request.target == utf8) {
                    const char text[] = "still a text";
                    XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), int(sizeof(text) - 1));
                } else {
                    const long junk[] = {1, 2, 3};
                    XChangeProperty(display, request.requestor, request.property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(junk), 3);
                }
                XEvent reply {};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.property = request.property;
                reply.xselection.time = request.time;
                XSendEvent(display, request.requestor, False, 0, &reply);
                XFlush(display);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(content != nullptr, 5000);
        QCOMPARE(content->text(), QStringLiteral("still a text"));
        QVERIFY(content->hasHtml()); // twelve bytes of junk, kept as what the owner called HTML
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void printscreen_presses_are_seen_between_polls()
    {
        const auto key = open_printscreen_key();
        QVERIFY(key);
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const KeyCode print = XKeysymToKeycode(display, XK_Print);
        key->poll();

        // Pressed and released before the next poll: still a press.
        XTestFakeKeyEvent(display, print, True, 0);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        auto state = key->poll();
        QVERIFY(state && state->pressed_since_last && !state->down_now);
        state = key->poll();
        QVERIFY(state && !state->pressed_since_last);

        // Held down: down now, pressed once.
        XTestFakeKeyEvent(display, print, True, 0);
        XSync(display, False);
        state = key->poll();
        QVERIFY(state && state->pressed_since_last && state->down_now);
        state = key->poll();
        QVERIFY(state && !state->pressed_since_last && state->down_now);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        state = key->poll();
        QVERIFY(state && !state->down_now);

        // A screenshot tool that grabs the key does not hide the press.
        const Window root = DefaultRootWindow(display);
        XGrabKey(display, print, AnyModifier, root, True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        XTestFakeKeyEvent(display, print, True, 0);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        state = key->poll();
        QVERIFY(state && state->pressed_since_last);
        XUngrabKey(display, print, AnyModifier, root);

        // Other keys are no PrintScreen.
        const KeyCode letter = XKeysymToKeycode(display, XK_a);
        XTestFakeKeyEvent(display, letter, True, 0);
        XTestFakeKeyEvent(display, letter, False, 0);
        XSync(display, False);
        state = key->poll();
        QVERIFY(state && !state->pressed_since_last);
        XCloseDisplay(display);
    }

    void printscreen_presses_arrive_as_events()
    {
        const auto key = open_printscreen_key();
        QVERIFY(key);
        int presses = 0;
        QVERIFY(key->notify_presses([&] { ++presses; }));
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const KeyCode print = XKeysymToKeycode(display, XK_Print);
        const KeyCode letter = XKeysymToKeycode(display, XK_a);
        XTestFakeKeyEvent(display, letter, True, 0);
        XTestFakeKeyEvent(display, letter, False, 0);
        XTestFakeKeyEvent(display, print, True, 0);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        QTRY_COMPARE(presses, 1);
        XTestFakeKeyEvent(display, print, True, 0);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        QTRY_COMPARE(presses, 2);
        XCloseDisplay(display);
    }

private:
    // The content of the next clipboard change, copied out as capture does it.
    std::unique_ptr<QMimeData> copy_out()
    {
        // A change notification, and an owner that lists content (not the exit of an earlier owner).
        const bool changed = QTest::qWaitFor(
            [&] {
                return _spy->count() > 0
                    && !content_formats(QGuiApplication::clipboard()->mimeData()->formats()).isEmpty();
            },
            15000);
        if (!changed)
            qWarning("no clipboard change arrived");
        _spy->clear();
        std::unique_ptr<QMimeData> content;
        _reader->read([&](std::unique_ptr<QMimeData> copy) { content = std::move(copy); });
        if (!QTest::qWaitFor([&] { return content != nullptr; }, 20000))
            return std::make_unique<QMimeData>();
        return content;
    }

    bool _own_connection;
    std::unique_ptr<ClipboardReader> _reader;
    std::unique_ptr<test::ForeignClipboard> _foreign;
    std::unique_ptr<QSignalSpy> _spy;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestClipboardX11 through_qt(false);
    TestClipboardX11 own_connection(true);
    return QTest::qExec(&through_qt, argc, argv) | QTest::qExec(&own_connection, argc, argv);
}
#include "test_clipboard_x11.moc"
