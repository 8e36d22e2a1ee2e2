// The clipboard writer on the real X clipboard: every format it offers is read back by xclip, another
// process, while this one keeps its event loop running to answer it.

#include "platform/clipboard_writer.h"
#include "tool_process.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace vexlo;
using test::clipboard_as;

namespace {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    return image;
}

QList<QByteArray> targets()
{
    return clipboard_as(QStringLiteral("TARGETS")).split('\n');
}

} // namespace

class TestClipboardWriterX11 : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _writer = open_clipboard_writer();
        QVERIFY(_dir.isValid());
    }

    void text_in_every_text_format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("plain words");
        QTest::newRow("cyrillic and symbols") << QStringLiteral("Привет, мир — €5 < 6 & 'x'");
        QTest::newRow("lines") << QStringLiteral("one\ntwo\r\nthree\n");
    }
    void text_in_every_text_format()
    {
        QFETCH(QString, text);
        QVERIFY(_writer->write_text(text));
        const QList<QByteArray> offered = targets();
        for (const char* target : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING"}) {
            QVERIFY2(offered.contains(target), target);
            QCOMPARE(QString::fromUtf8(clipboard_as(QString::fromLatin1(target))), text);
        }
        QVERIFY(!offered.contains("text/html"));
    }

    void text_with_html()
    {
        const QString text = QStringLiteral("bold & plain");
        const QString html = QStringLiteral("<b>bold</b> &amp; plain");
        QVERIFY(_writer->write_text(text, html));
        const QList<QByteArray> offered = targets();
        for (const char* target : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "text/html"})
            QVERIFY2(offered.contains(target), target);
        QCOMPARE(QString::fromUtf8(clipboard_as(QStringLiteral("UTF8_STRING"))), text);
        QCOMPARE(QString::fromUtf8(clipboard_as(QStringLiteral("text/plain;charset=utf-8"))), text);
        QCOMPARE(QString::fromUtf8(clipboard_as(QStringLiteral("text/html"))), html);
    }

    void image_as_png_with_the_same_pixels()
    {
        const QImage image = pattern(97, 61);
        QVERIFY(_writer->write_image(image));
        QVERIFY(targets().contains("image/png"));
        const QImage read = QImage::fromData(clipboard_as(QStringLiteral("image/png")), "PNG");
        QCOMPARE(read.size(), image.size());
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), image);
        QVERIFY(!_writer->write_image(QImage()));
    }

    void files_as_uri_list_and_gnome_list_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << QStringList {QStringLiteral("report.pdf")} << QString();
        QTest::newRow("two files, one with a space and Cyrillic")
            << QStringList {QStringLiteral("a.txt"), QStringLiteral("отчёт 2.png")} << QString();
        QTest::newRow("files and text") << QStringList {QStringLiteral("a.txt")} << QStringLiteral("beside");
    }
    void files_as_uri_list_and_gnome_list()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QStringList paths;
        QByteArray expected_gnome("copy");
        QList<QUrl> expected_urls;
        for (const QString& name : names) {
            const QString path = _dir.filePath(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            // Given relative to the working folder: written as absolute URLs.
            paths.append(QDir::current().relativeFilePath(path));
            const QUrl url = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
            expected_urls.append(url);
            expected_gnome += '\n' + url.toEncoded();
        }
        QVERIFY(_writer->write_files(paths, text));
        const QList<QByteArray> offered = targets();
        QVERIFY(offered.contains("text/uri-list"));
        QVERIFY(offered.contains("x-special/gnome-copied-files"));
        QCOMPARE(clipboard_as(QStringLiteral("x-special/gnome-copied-files")), expected_gnome);
        QList<QUrl> urls;
        for (const QByteArray& line : clipboard_as(QStringLiteral("text/uri-list")).split('\n')) {
            if (!line.trimmed().isEmpty())
                urls.append(QUrl::fromEncoded(line.trimmed()));
        }
        QCOMPARE(urls, expected_urls);
        if (!text.isEmpty())
            QCOMPARE(QString::fromUtf8(clipboard_as(QStringLiteral("UTF8_STRING"))), text);
        QVERIFY(!_writer->write_files({}));
    }

    void each_write_swallows_one_change()
    {
        QSignalSpy changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        QVERIFY(_writer->write_text(QStringLiteral("mine")));
        QVERIFY(_writer->ignoring());
        QTRY_VERIFY(changes.size() >= 1);
        QVERIFY(_writer->consume_own_change());
        QVERIFY(!_writer->consume_own_change()); // the next one is someone else's
        QVERIFY(!_writer->ignoring());

        QVERIFY(_writer->write_text(QStringLiteral("again")));
        _writer->reset_clipboard_ignore();
        QVERIFY(!_writer->consume_own_change());
    }

    void delayed_reset_clears_the_state_without_a_change()
    {
        QVERIFY(_writer->write_text(QStringLiteral("late"), {}, ClipboardWriter::IgnoreReset::after_delay));
        QVERIFY(_writer->ignoring());
        QTRY_VERIFY_WITH_TIMEOUT(!_writer->ignoring(), 5000);
        QVERIFY(!_writer->consume_own_change());
        // A write without the delay is not cleared by the timer of an earlier one.
        QVERIFY(_writer->write_text(QStringLiteral("one"), {}, ClipboardWriter::IgnoreReset::after_delay));
        QVERIFY(_writer->write_text(QStringLiteral("two")));
        QTest::qWait(ClipboardWriter::ignore_reset_ms + 200);
        QVERIFY(_writer->consume_own_change());
    }

private:
    std::unique_ptr<ClipboardWriter> _writer;
    QTemporaryDir _dir;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestClipboardWriterX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_clipboard_writer_x11.moc"
