// Capture of real X clipboard changes made by other processes, checked in the store and in its database:
// texts with and without HTML, images, files, file: texts, PrintScreen screenshots, the program's own
// writes, password managers' secrets and a burst of changes. Every case runs twice: with the X11 reader
// of capture's own connection and with Qt's clipboard, which other platforms use.

#include "foreign_clipboard.h"
#include "analysis/text_classifier.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_sync.h"
#include "history/history_store.h"
#include "platform/clipboard_reader.h"
#include "settings/settings.h"
#include "test_env.h"
#include "controller/controller_probes.h"
#include "controller/clipboard_capture.h"
#include "platform/clipboard_writer.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace vexlo;

namespace {

QByteArray png_of(QColor colour, int width = 120, int height = 90)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < width; x += 7)
        image.setPixel(x, x % height, qRgb(x % 256, 255 - x % 256, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList kinds_and_contents(const ClipItems& items)
{
    QStringList out;
    for (const ClipItemPtr& item : items)
        out.append(clip_kind_name(item->kind) + QLatin1Char(':')
            + (item->kind == ClipKind::image ? item->category : item->content));
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestClipboardCapture : public QObject {
    Q_OBJECT

public:
    explicit TestClipboardCapture(bool through_qt)
        : _through_qt(through_qt)
    {
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        QVERIFY(_files.isValid());
        _settings = std::make_unique<Settings>();
        _settings->device_name = QStringLiteral("TEST-PC");
        _store = std::make_unique<HistoryStore>();
        _capture = std::make_unique<ClipboardCapture>(*_store, *_settings);
        _capture->hooks.monotonic_now = [this] { return _clock; };
        _capture->hooks.cancel_smart_paste = [this] { ++_smart_paste_cancels; };
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (_through_qt)
            ClipboardCaptureProbe {*_capture}.connect_clipboard(clipboard, make_qt_clipboard_reader(clipboard));
        else
            ClipboardCaptureProbe {*_capture}.connect_clipboard(clipboard);
        _captured = std::make_unique<QSignalSpy>(_capture.get(), &ClipboardCapture::clip_captured);
        _texts = std::make_unique<QSignalSpy>(_capture.get(), &ClipboardCapture::text_captured);
        _foreign = std::make_unique<test::ForeignClipboard>();
        _clock = 1000.0;
        _smart_paste_cancels = 0;
    }

    void cleanup()
    {
        _foreign.reset();
        // The owner's exit is one more change; let it pass before the next case.
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
        _texts.reset();
        _captured.reset();
        _capture.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("category");
        QTest::newRow("plain") << QStringLiteral("  Встреча в 10:00\n") << QString() << QString()
                               << QStringLiteral("other");
        QTest::newRow("with html") << QStringLiteral(" anna.petrova@example.org ")
                                   << QStringLiteral("<b>anna.petrova@example.org</b>") << QString()
                                   << QStringLiteral("email");
        QTest::newRow("folder falls through to text")
            << QDir::tempPath() << QString() << QDir::tempPath() << QStringLiteral("other");
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QString, folder);
        QFETCH(QString, category);
        QStringList owner = {QStringLiteral("text/plain=") + text};
        if (!html.isNull())
            owner.append(QStringLiteral("text/html=") + html);
        if (!folder.isNull())
            owner.append(QStringLiteral("text/uri-list=") + QUrl::fromLocalFile(folder).toString());
        QVERIFY(_foreign->owner(owner));
        QTRY_COMPARE(_store->items.size(), 1);
        const ClipItemPtr item = _store->items.first();
        QCOMPARE(item->kind, ClipKind::text);
        QCOMPARE(item->content, text.trimmed());
        QCOMPARE(item->rich_html, html.isNull() ? QString() : html);
        QCOMPARE(item->source_device, QStringLiteral("TEST-PC"));
        QCOMPARE(item->category, category);
        QCOMPARE(_captured->count(), 1);
        // The upload gets the text exactly as copied, and no HTML when there is none.
        QCOMPARE(_texts->count(), 1);
        QCOMPARE(_texts->first().at(1).toString(), text);
        QCOMPARE(_texts->first().at(2).toString().isNull(), html.isNull());
        QVERIFY(_smart_paste_cancels >= 1);
        QCOMPARE(durable_contents(), sorted(kinds_and_contents(_store->items)));
    }

    void repeat_and_empty_texts_change_nothing_visible()
    {
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "first"));
        QTRY_COMPARE(_store->items.size(), 1);
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "second"));
        QTRY_COMPARE(_store->items.size(), 2);
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "  \n\t  \r\n"));
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "  first  "));
        // The repeat moves "first" to the front, without a refresh, a flash or an upload.
        QTRY_COMPARE(_store->items.first()->content, QStringLiteral("first"));
        QCOMPARE(_store->items.size(), 2);
        QCOMPARE(_captured->count(), 2);
        QCOMPARE(_texts->count(), 2);
    }

    void images_win_over_text()
    {
        QVERIFY(write(QStringLiteral("p.png"), png_of(Qt::red)));
        QVERIFY(_foreign->owner({QStringLiteral("image=@") + path(QStringLiteral("p.png")),
            QStringLiteral("text/plain=a picture"), QStringLiteral("text/html=<img>")}));
        QTRY_COMPARE(_store->items.size(), 1);
        const ClipItemPtr item = _store->items.first();
        QCOMPARE(item->kind, ClipKind::image);
        QCOMPARE(item->category, QStringLiteral("other"));
        QVERIFY(QFileInfo(item->content).isFile());
        QCOMPARE(QImage(item->content).size(), QSize(120, 90));
        QCOMPARE(_captured->count(), 1);

        QVERIFY(_foreign->xclip(QStringLiteral("image/png"), png_of(Qt::blue, 800, 600)));
        QTRY_COMPARE(_store->items.size(), 2);
        QCOMPARE(QImage(_store->items.first()->content).size(), QSize(800, 600));
        QCOMPARE(durable_contents(), (QStringList {QStringLiteral("image:other"), QStringLiteral("image:other")}));
    }

    void files_first()
    {
        for (const QString& name : {QStringLiteral("отчёт.pdf"), QStringLiteral("b c.txt"), QStringLiteral("Data.csv")})
            QVERIFY(write(name, name.toUtf8()));
        QVERIFY(QDir(_files.path()).mkdir(QStringLiteral("folder")));
        const QStringList urls = {url(QStringLiteral("отчёт.pdf")), url(QStringLiteral("folder")),
            url(QStringLiteral("b c.txt")), url(QStringLiteral("Data.csv")), url(QStringLiteral("DATA.CSV")),
            url(QStringLiteral("folder/../b c.txt"))};
        QVERIFY(write(QStringLiteral("p.png"), png_of(Qt::green)));
        // A file copy never also yields its image or text.
        QVERIFY(_foreign->owner({QStringLiteral("text/uri-list=") + urls.join(QStringLiteral("\r\n")),
            QStringLiteral("text/plain=three files"), QStringLiteral("image=@") + path(QStringLiteral("p.png"))}));
        QTRY_COMPARE(_store->items.size(), 3);
        QCOMPARE(kinds_and_contents(_store->items),
            (QStringList {QStringLiteral("attachment:") + path(QStringLiteral("Data.csv")),
                QStringLiteral("attachment:") + path(QStringLiteral("b c.txt")),
                QStringLiteral("attachment:") + path(QStringLiteral("отчёт.pdf"))}));
        QCOMPARE(_store->items.first()->original_name, QStringLiteral("Data.csv"));
        QCOMPARE(_store->items.first()->size_bytes, qint64(8));
        QCOMPARE(_captured->count(), 1);

        // The same files again: nothing new, but still one refresh and flash.
        QVERIFY(_foreign->xclip(QStringLiteral("x-special/gnome-copied-files"),
            "copy\n" + QUrl::fromLocalFile(path(QStringLiteral("b c.txt"))).toEncoded()));
        QTRY_COMPARE(_captured->count(), 2);
        QCOMPARE(_store->items.size(), 3);
        QCOMPARE(durable_contents(), sorted(kinds_and_contents(_store->items)));
    }

    void file_urls_in_plain_text()
    {
        QVERIFY(write(QStringLiteral("note.txt"), "note"));
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), url(QStringLiteral("note.txt")).toUtf8()));
        QTRY_COMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->kind, ClipKind::attachment);
        const QString missing = url(QStringLiteral("missing.txt"));
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), missing.toUtf8()));
        QTRY_COMPARE(_store->items.size(), 2);
        QCOMPARE(_store->items.first()->kind, ClipKind::text);
        QCOMPARE(_store->items.first()->content, missing);
    }

    void printscreen_marks_screenshots_for_90_seconds()
    {
        ClipboardCaptureProbe {*_capture}.setup_printscreen_tracking();
        // On X11 the raw key events report the presses: no poll runs.
        QVERIFY(!_capture->printscreen_timer.isActive());
        int shade = 0;
        const auto copy_image = [&] {
            const QColor colour = QColor::fromHsv((shade++ * 70) % 360, 255, 200);
            return _foreign->xclip(QStringLiteral("image/png"), png_of(colour, 200 + shade * 40, 100));
        };

        press_printscreen();
        QTRY_COMPARE(ClipboardCaptureProbe {*_capture}.printscreen_pending_at(), 1000.0);
        _clock = 1030.0;
        QVERIFY(copy_image());
        QTRY_COMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->category, QStringLiteral("screenshot"));
        QCOMPARE(ClipboardCaptureProbe {*_capture}.printscreen_pending_at(), 0.0);

        _clock = 2000.0;
        press_printscreen();
        QTRY_COMPARE(ClipboardCaptureProbe {*_capture}.printscreen_pending_at(), 2000.0);
        _clock = 2091.0;
        QVERIFY(copy_image());
        QTRY_COMPARE(_store->items.size(), 2);
        QCOMPARE(_store->items.first()->category, QStringLiteral("other"));
        QCOMPARE(ClipboardCaptureProbe {*_capture}.printscreen_pending_at(), 0.0);

        // A text copy in between leaves the marker for the image.
        _clock = 3000.0;
        press_printscreen();
        QTRY_COMPARE(ClipboardCaptureProbe {*_capture}.printscreen_pending_at(), 3000.0);
        _clock = 3005.0;
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "between"));
        QTRY_COMPARE(_store->items.size(), 3);
        _clock = 3010.0;
        QVERIFY(copy_image());
        QTRY_COMPARE(_store->items.size(), 4);
        QCOMPARE(_store->items.first()->category, QStringLiteral("screenshot"));
        QCOMPARE(durable_contents(), sorted(kinds_and_contents(_store->items)));
    }

    void own_writes_and_secrets_are_not_recorded()
    {
        std::unique_ptr<ClipboardWriter> writer = open_clipboard_writer();
        _capture->set_clipboard_writer(writer.get());
        QVERIFY(writer->write_text(QStringLiteral("own write")));
        QTRY_VERIFY(!writer->ignoring());
        QVERIFY(writer->write_text(QStringLiteral("own write again")));
        _capture->reset_clipboard_ignore();
        QVERIFY(!writer->ignoring());
        QVERIFY(_foreign->owner(
            {QStringLiteral("text/plain=hunter2"), QStringLiteral("x-kde-passwordManagerHint=secret")}));
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "after"));
        QTRY_COMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->content, QStringLiteral("after"));
        QVERIFY(!durable_contents().join(QLatin1Char(',')).contains(QLatin1String("hunter2")));
        _capture->set_clipboard_writer(nullptr);
    }

    void writer_writes_are_not_recorded()
    {
        std::unique_ptr<ClipboardWriter> writer = open_clipboard_writer();
        _capture->set_clipboard_writer(writer.get());
        QVERIFY(write(QStringLiteral("a.pdf"), "%PDF-1.4"));
        QVERIFY(write(QStringLiteral("b.png"), png_of(Qt::red)));
        QVERIFY(writer->write_text(QStringLiteral("own text")));
        QTRY_VERIFY(!writer->ignoring());
        QVERIFY(writer->write_text(QStringLiteral("own rich"), QStringLiteral("<b>own rich</b>")));
        QTRY_VERIFY(!writer->ignoring());
        QVERIFY(writer->write_image(QImage::fromData(png_of(Qt::blue))));
        QTRY_VERIFY(!writer->ignoring());
        QVERIFY(writer->write_files({path(QStringLiteral("a.pdf")), path(QStringLiteral("b.png"))},
            QStringLiteral("with text"), ClipboardWriter::IgnoreReset::after_delay));
        QTRY_VERIFY(!writer->ignoring());
        QCOMPARE(_store->items.size(), 0);
        QCOMPARE(_captured->size(), 0);
        // A foreign copy right after is recorded as ever.
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "foreign"));
        QTRY_COMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->content, QStringLiteral("foreign"));
        _capture->set_clipboard_writer(nullptr);
    }

    void new_entries_go_to_the_outbox_when_signed_out()
    {
        CloudSync cloud(*_settings);
        _capture->connect_uploads(cloud);
        QVERIFY(
            _foreign->owner({QStringLiteral("text/plain= upload me "), QStringLiteral("text/html=<i>upload me</i>")}));
        QTRY_COMPARE(_store->items.size(), 1);
        QVERIFY(write(QStringLiteral("up.png"), png_of(Qt::magenta)));
        QVERIFY(_foreign->owner({QStringLiteral("image=@") + path(QStringLiteral("up.png"))}));
        QTRY_COMPARE(_store->items.size(), 2);
        // A repeat uploads nothing.
        QVERIFY(_foreign->owner({QStringLiteral("text/plain=upload me")}));
        QTRY_COMPARE(_store->items.first()->kind, ClipKind::text);

        const QJsonArray outbox = cloud.outbox().read();
        QCOMPARE(outbox.size(), 2);
        const ClipItemPtr image = _store->items.at(1);
        const ClipItemPtr text = _store->items.at(0);
        QJsonObject text_entry, image_entry;
        for (const QJsonValue& value : outbox)
            (value[QLatin1String("kind")] == QLatin1String("text") ? text_entry : image_entry) = value.toObject();
        QCOMPARE(text_entry[QLatin1String("digest")].toString(), text->digest);
        QCOMPARE(text_entry[QLatin1String("text")].toString(), QStringLiteral(" upload me ")); // as copied
        QCOMPARE(text_entry[QLatin1String("html")].toString(), QStringLiteral("<i>upload me</i>"));
        QCOMPARE(image_entry[QLatin1String("digest")].toString(), image->digest);
        QCOMPARE(image_entry[QLatin1String("path")].toString(), image->content);
        QCOMPARE(image_entry[QLatin1String("original_name")].toString(), image->original_name);
    }

    void huge_text_is_captured()
    {
        QByteArray text;
        for (int line = 0; text.size() < (6 << 20); ++line)
            text += "строка " + QByteArray::number(line) + " длинного журнала\n";
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), text));
        QTRY_VERIFY_WITH_TIMEOUT(_store->items.size() == 1, 20000);
        QCOMPARE(_store->items.first()->content.toUtf8(), text.trimmed());
    }

    void burst_keeps_the_last_copy()
    {
        // A plain event loop, as the program runs (QTRY_* sleeps between its checks).
        const auto last_kept = [this] {
            return !_store->items.isEmpty() && _store->items.first()->content == QLatin1String("burst 59");
        };
        QEventLoop loop;
        connect(_capture.get(), &ClipboardCapture::capture_finished, &loop, [&] {
            if (last_kept())
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        QVERIFY(_foreign->owner({QStringLiteral("--burst"), QStringLiteral("60")}));
        if (!last_kept())
            loop.exec();
        QVERIFY(last_kept());
        qInfo("kept %lld of 60 copies", qlonglong(_store->items.size()));
        // Whatever was kept is in copy order: the newest entry has the highest number.
        QList<int> numbers;
        for (const ClipItemPtr& item : std::as_const(_store->items))
            numbers.prepend(item->content.mid(6).toInt());
        for (qsizetype i = 1; i < numbers.size(); ++i)
            QVERIFY2(numbers[i - 1] < numbers[i],
                qPrintable(QStringLiteral("%1 before %2").arg(numbers[i - 1]).arg(numbers[i])));
    }

    void long_text_keeps_its_place_before_later_copies()
    {
        QByteArray text;
        for (int line = 0; text.size() < (2 << 20); ++line)
            text += "line " + QByteArray::number(line) + " of a long log\n";
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), text));
        // The long text is classified on the worker meanwhile; the short copy waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(_capture->classifying() || _store->items.size() == 1, 20000);
        QVERIFY(_foreign->xclip(QStringLiteral("UTF8_STRING"), "after the log"));
        QTRY_COMPARE_WITH_TIMEOUT(_store->items.size(), 2, 20000);
        QCOMPARE(_store->items.at(1)->content.toUtf8(), text.trimmed());
        QCOMPARE(_store->items.at(0)->content, QStringLiteral("after the log"));
        // The same category as classifying it on the spot.
        QCOMPARE(_store->items.at(1)->category, classify_text(QString::fromUtf8(text)));
        QVERIFY(!_capture->classifying());
    }

private:
    QString path(const QString& name) const { return _files.path() + QLatin1Char('/') + name; }
    QString url(const QString& name) const { return QUrl::fromLocalFile(path(name)).toString(); }
    bool write(const QString& name, const QByteArray& bytes) const { return test::write_file(path(name), bytes); }

    void press_printscreen()
    {
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const KeyCode print = XKeysymToKeycode(display, XK_Print);
        XTestFakeKeyEvent(display, print, True, 0);
        XTestFakeKeyEvent(display, print, False, 0);
        XSync(display, False);
        XCloseDisplay(display);
    }

    // The entries as the database file holds them once the pending flush is done.
    QStringList durable_contents()
    {
        if (_store->flush_scheduled()) {
            QSignalSpy flushed(_store.get(), &HistoryStore::flushed);
            if (!flushed.wait(5000))
                return {QStringLiteral("no flush")};
        }
        HistoryStore reloaded;
        QStringList contents = kinds_and_contents(reloaded.items);
        contents.sort();
        return contents;
    }

    bool _through_qt;
    std::unique_ptr<test::TempDataHome> _home;
    QTemporaryDir _files;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<ClipboardCapture> _capture;
    std::unique_ptr<QSignalSpy> _captured;
    std::unique_ptr<QSignalSpy> _texts;
    std::unique_ptr<test::ForeignClipboard> _foreign;
    double _clock = 1000.0;
    int _smart_paste_cancels = 0;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestClipboardCapture own_connection(false);
    TestClipboardCapture through_qt(true);
    return QTest::qExec(&own_connection, argc, argv) | QTest::qExec(&through_qt, argc, argv);
}
#include "test_clipboard_capture.moc"
