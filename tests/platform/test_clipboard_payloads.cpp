// What the program reads out of a clipboard content as files, and the mixed block it writes: file lists
// from URLs, file-manager formats and file: lines; the HTML with escaped text and inline images.

#include "platform/clipboard_files.h"
#include "platform/mixed_clipboard.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexlo;

namespace {

QString url_of(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

QByteArray png_bytes(QColor colour)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString outer_open = QStringLiteral("<div style=\"font-family:Segoe UI,Arial,sans-serif\">");

QString text_div(const QString& escaped)
{
    return QStringLiteral("<div style=\"white-space:pre-wrap;margin:8px 0\">") + escaped + QStringLiteral("</div>");
}

QString image_div(const QString& name, const QString& source)
{
    return QStringLiteral("<div style=\"margin:8px 0\"><img alt=\"") + name + QStringLiteral("\" src=\"") + source
        + QStringLiteral("\" style=\"max-width:100%;height:auto\"></div>");
}

} // namespace

class TestClipboardPayloads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        for (const char* name : {"a.txt", "Report.pdf", "b c.txt", "фото.png"})
            QVERIFY(test::write_file(path(name), QByteArray("data of ") + name));
        QVERIFY(QDir(_dir.path()).mkpath(QStringLiteral("folder/inner")));
        QVERIFY(test::write_file(path("red.png"), png_bytes(Qt::red)));
        QVERIFY(test::write_file(path("blue.jpg"), png_bytes(Qt::blue)));
        QVERIFY(test::write_file(path("a\"b&'.gif"), png_bytes(Qt::green)));
    }

    void local_file_paths_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        const QString a = path("a.txt"), report = path("Report.pdf"), spaced = path("b c.txt");
        QTest::newRow("three files in order")
            << QStringList {url_of(spaced), url_of(a), url_of(report)} << QString() << QStringList {spaced, a, report};
        QTest::newRow("a folder alone is no file")
            << QStringList {url_of(path("folder"))} << QString() << QStringList {};
        QTest::newRow("missing and remote files dropped")
            << QStringList {url_of(path("gone.txt")), QStringLiteral("https://example.org/a.txt"), url_of(a)}
            << QString() << QStringList {a};
        QTest::newRow("the same file twice, also through a relative path")
            << QStringList {url_of(a), url_of(path("folder/inner/../../a.txt")), url_of(a)} << QString()
            << QStringList {a};
        // Another letter case names another (here missing) file on a case-sensitive file system.
        QTest::newRow("other letter case")
            << QStringList {url_of(report), url_of(path("REPORT.PDF"))} << QString() << QStringList {report};
        QTest::newRow("file: lines of plain text") << QStringList {}
                                                   << QStringLiteral("  %1  \r\nnot a url\nFILE://%2\n%3\nfile:%4")
                                                          .arg(url_of(a), report, url_of(path("gone.txt")), spaced)
                                                   << QStringList {a, report, spaced};
        QTest::newRow("text naming a missing file") << QStringList {} << url_of(path("gone.txt")) << QStringList {};
        QTest::newRow("URLs win over the text") << QStringList {url_of(report)} << url_of(a) << QStringList {report};
        QTest::newRow("an ordinary text")
            << QStringList {} << QStringLiteral("Встреча в 10:00\nfile") << QStringList {};
    }

    void local_file_paths()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QMimeData mime;
        QList<QUrl> list;
        for (const QString& url : urls)
            list.append(QUrl(url));
        if (!list.isEmpty())
            mime.setUrls(list);
        if (!text.isNull())
            mime.setText(text);
        QCOMPARE(clipboard_local_file_paths(mime), expected);
    }

    void file_manager_lists_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        const QByteArray list = "copy\n" + QUrl::fromLocalFile(path("фото.png")).toEncoded() + "\r\n"
            + QUrl::fromLocalFile(path("b c.txt")).toEncoded() + "\n";
        QTest::newRow("gnome") << QStringLiteral("x-special/gnome-copied-files") << list;
        QTest::newRow("mate") << QStringLiteral("x-special/mate-copied-files")
                              << QByteArray(list).replace("copy", "cut");
        QTest::newRow("uri-list with a comment")
            << QStringLiteral("text/uri-list") << QByteArray(list).replace("copy", "# from a file manager");
    }

    void file_manager_lists()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QMimeData mime;
        mime.setData(format, data);
        QCOMPARE(clipboard_local_file_paths(mime), (QStringList {path("фото.png"), path("b c.txt")}));
    }

    void file_urls_offer_the_desktop_list_too()
    {
        const QList<QUrl> urls = {QUrl::fromLocalFile(path("b c.txt")), QUrl::fromLocalFile(path("a.txt"))};
        QMimeData mime;
        set_clipboard_file_urls(mime, urls);
        QCOMPARE(mime.urls(), urls);
        QCOMPARE(mime.data(QStringLiteral("x-special/gnome-copied-files")),
            "copy\n" + urls[0].toEncoded() + "\n" + urls[1].toEncoded());
        mime.removeFormat(QStringLiteral("text/uri-list"));
        QCOMPARE(clipboard_file_urls(mime), urls);
    }

    void mixed_block_of_two_images_without_text()
    {
        const auto mime = build_mixed_clipboard_mime({path("red.png"), path("gone.png"), path("blue.jpg")}, {});
        QCOMPARE(
            mime->urls(), (QList<QUrl> {QUrl::fromLocalFile(path("red.png")), QUrl::fromLocalFile(path("blue.jpg"))}));
        QVERIFY(mime->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
        QVERIFY(!mime->hasFormat(QStringLiteral("text/plain")));
        const QString expected = outer_open
            + image_div(QStringLiteral("red.png"),
                QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png_bytes(Qt::red).toBase64()))
            + image_div(QStringLiteral("blue.jpg"),
                QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(png_bytes(Qt::blue).toBase64()))
            + QStringLiteral("</div>");
        QCOMPARE(mime->html(), expected);
    }

    void mixed_block_of_other_files_is_only_the_url_list()
    {
        const auto mime = build_mixed_clipboard_mime({path("Report.pdf"), path("folder")}, {});
        QCOMPARE(mime->urls(), QList<QUrl> {QUrl::fromLocalFile(path("Report.pdf"))});
        QVERIFY(!mime->hasHtml());
        QVERIFY(!mime->hasFormat(QStringLiteral("text/plain")));

        const auto nothing = build_mixed_clipboard_mime({path("gone.txt")}, {});
        QVERIFY(nothing->formats().isEmpty());
    }

    void mixed_block_of_text_and_image_escapes_the_html()
    {
        const QString text = QStringLiteral("if (a < b && c > \"d\") it's\n  done");
        const auto mime = build_mixed_clipboard_mime({path("a\"b&'.gif"), path("Report.pdf")}, text);
        QCOMPARE(mime->text(), text);
        QVERIFY(mime->urls().isEmpty());
        const QString expected = outer_open
            + text_div(QStringLiteral("if (a &lt; b &amp;&amp; c &gt; &quot;d&quot;) it&#x27;s\n  done"))
            + image_div(QStringLiteral("a&quot;b&amp;&#x27;.gif"),
                QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(png_bytes(Qt::green).toBase64()))
            + QStringLiteral("</div>");
        QCOMPARE(mime->html(), expected);
    }

    void ordered_parts_set_the_html_order()
    {
        const QString red
            = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png_bytes(Qt::red).toBase64());
        const QList<ClipboardPart> parts = {
            {QStringLiteral("text"), QStringLiteral("first")},
            {QStringLiteral("text"), QStringLiteral("<second>")},
            {QStringLiteral("image"), path("red.png")},
            {QStringLiteral("text"), QStringLiteral("third")},
            {QStringLiteral("image"), path("Report.pdf")},
            {QStringLiteral("text"), QStringLiteral("fourth")},
            {QStringLiteral("attachment"), path("a.txt")},
            {QStringLiteral("text"), QStringLiteral("fifth")},
            {QStringLiteral("image"), path("gone.png")},
            {QStringLiteral("text"), QStringLiteral("sixth")},
        };
        const auto mime = build_mixed_clipboard_mime({path("red.png")}, QStringLiteral("all of it"), parts);
        // A separator only between two text pairs that follow each other; skipped pairs still count.
        const QString expected = outer_open + text_div(QStringLiteral("first")) + QStringLiteral("<div><br></div>")
            + text_div(QStringLiteral("&lt;second&gt;")) + image_div(QStringLiteral("red.png"), red)
            + text_div(QStringLiteral("third")) + text_div(QStringLiteral("fourth")) + text_div(QStringLiteral("fifth"))
            + text_div(QStringLiteral("sixth")) + QStringLiteral("</div>");
        QCOMPARE(mime->html(), expected);
        QCOMPARE(mime->text(), QStringLiteral("all of it"));
    }

    void unreadable_image_falls_back_to_its_url()
    {
        // A regular file whose reading fails (even for the superuser): memory of this process at address 0.
        const QString locked = path("locked.png");
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), locked));
        QVERIFY(QFileInfo(locked).isFile());
        const auto mime = build_mixed_clipboard_mime({locked}, {});
        QCOMPARE(mime->html(),
            outer_open + image_div(QStringLiteral("locked.png"), url_of(locked)) + QStringLiteral("</div>"));
    }

private:
    QString path(const char* name) const { return _dir.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    QTemporaryDir _dir;
};

QTEST_GUILESS_MAIN(TestClipboardPayloads)
#include "test_clipboard_payloads.moc"
