// Copies of the program read back from the real X clipboard by another process (xclip), for every
// target offered: texts with and without HTML, an image, file lists, the mixed block of several images,
// rapid-copy sets and multi-selection copies. The event loop keeps running while xclip asks, and none of
// these writes comes back as a history entry.

#include "controller/app_controller.h"
#include "controller/copy_actions.h"
#include "controller/rapid_copy_set.h"
#include "controller/selection.h"
#include "copy_back_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using namespace vexlo;

namespace {

// What another client gets for `target` (the event loop runs while it waits).
QByteArray read_target(const QString& target)
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
            target});
    if (!finished.wait(10000))
        return QByteArray("<no answer>");
    return xclip.readAllStandardOutput();
}

QStringList targets()
{
    return QString::fromUtf8(read_target(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray uri_of(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

} // namespace

class TestCopyBackX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<AppController> _controller;

    ClipItemPtr add_text(const QString& text, const QString& html = {})
    {
        auto item = make_clip_item(ClipKind::text, text, 1709647629, text);
        item->rich_html = html;
        _store->items.prepend(item);
        _store->save(); // entries placed by hand are written like any other
        return item;
    }
    ClipItemPtr add_image(const QString& name, const QImage& image)
    {
        const QString path = _home->path(QStringLiteral("pictures/") + name);
        test::write_file(path, test::png_of(image));
        auto item = make_clip_item(ClipKind::image, path, 1709647629, name);
        _store->items.prepend(item);
        _store->save();
        return item;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = _home->path(QStringLiteral("docs/") + name);
        test::write_file(path, bytes);
        return path;
    }
    // Every history change the writes might have caused has been handled.
    void verify_history_unchanged(qsizetype expected)
    {
        QTest::qWait(50);
        QCOMPARE(_store->items.size(), expected);
        QVERIFY(!_controller->ignoring_clipboard());
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _store = std::make_unique<HistoryStore>();
        _controller = std::make_unique<AppController>(*_store, *_settings);
        _controller->start();
    }
    void cleanup()
    {
        _controller.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void text_with_and_without_html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << QString();
        QTest::newRow("with html") << QStringLiteral("<p><b>Привет</b>, мир</p>");
    }
    void text_with_and_without_html()
    {
        QFETCH(QString, html);
        const QString text = QStringLiteral("Привет, мир < & '");
        _controller->copy_item(add_text(text, html));
        const QStringList offered = targets();
        for (const char* target : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING"}) {
            QVERIFY2(offered.contains(QLatin1String(target)), target);
            QCOMPARE(QString::fromUtf8(read_target(QLatin1String(target))), text);
        }
        QCOMPARE(offered.contains(QLatin1String("text/html")), !html.isEmpty());
        if (!html.isEmpty())
            QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("text/html"))), html);
        verify_history_unchanged(1);
    }

    void image_reads_back_as_the_same_pixels()
    {
        const QImage picture = test::pattern_image(37, 21, 5);
        _controller->copy_item(add_image(QStringLiteral("p.png"), picture));
        QVERIFY(targets().contains(QLatin1String("image/png")));
        const QImage back = QImage::fromData(read_target(QStringLiteral("image/png")), "PNG");
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture);
        verify_history_unchanged(1);
    }

    void file_lists_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("inline_images");
        QTest::newRow("one file") << QStringList {"отчёт 1.pdf"} << false;
        QTest::newRow("a PNG and a PDF") << QStringList {"a.png", "b.pdf"} << false;
        QTest::newRow("two PNG files") << QStringList {"a.png", "b.png"} << true;
    }
    void file_lists()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, inline_images);
        QStringList paths;
        for (const QString& name : names)
            paths.append(file(name,
                name.endsWith(QLatin1String(".png")) ? test::png_of(test::pattern_image(3, 3)) : QByteArray("%PDF")));
        QVERIFY(_controller->copy_actions().set_mixed_clipboard(paths));
        const QStringList offered = targets();
        QByteArray uri_list;
        QByteArray gnome = "copy";
        for (const QString& path : paths) {
            uri_list += uri_of(path) + "\r\n";
            gnome += "\n" + uri_of(path);
        }
        QVERIFY(offered.contains(QLatin1String("text/uri-list")));
        QCOMPARE(read_target(QStringLiteral("text/uri-list")).trimmed(), uri_list.trimmed());
        QVERIFY(offered.contains(QLatin1String("x-special/gnome-copied-files")));
        QCOMPARE(read_target(QStringLiteral("x-special/gnome-copied-files")).trimmed(), gnome);
        QCOMPARE(offered.contains(QLatin1String("text/html")), inline_images);
        if (inline_images) {
            const QString html = QString::fromUtf8(read_target(QStringLiteral("text/html")));
            QCOMPARE(int(html.count(QLatin1String("src=\"data:image/png;base64,"))), 2);
        }
        verify_history_unchanged(0);
    }

    void rapid_text_set_of_a_text_an_image_and_a_text()
    {
        const ClipItemPtr a = add_text(QStringLiteral("первый"));
        const ClipItemPtr b = add_image(QStringLiteral("b.png"), test::pattern_image(5, 5));
        const ClipItemPtr c = add_text(QStringLiteral("второй"));
        _controller->queue_rapid_copy_item(a);
        _controller->queue_rapid_copy_item(b);
        _controller->queue_rapid_copy_item(c);
        QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("UTF8_STRING"))), QStringLiteral("первый\r\n\r\nвторой"));
        const QString html = QString::fromUtf8(read_target(QStringLiteral("text/html")));
        const qsizetype first = html.indexOf(QStringLiteral("первый"));
        const qsizetype image = html.indexOf(QLatin1String("<img "));
        const qsizetype second = html.indexOf(QStringLiteral("второй"));
        QVERIFY(first > 0 && first < image && image < second);
        QVERIFY(!targets().contains(QLatin1String("text/uri-list")));
        verify_history_unchanged(3);
    }

    void multi_selection_copies_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("two texts") << "texts";
        QTest::newRow("a text and an image") << "text and image";
        QTest::newRow("two images") << "images";
    }
    void multi_selection_copies()
    {
        QFETCH(QString, selection);
        ClipItems chosen;
        if (selection != QLatin1String("images"))
            chosen.append(add_text(QStringLiteral("  один  ")));
        if (selection == QLatin1String("texts"))
            chosen.append(add_text(QStringLiteral("два\n")));
        else
            chosen.append(add_image(QStringLiteral("x.png"), test::pattern_image(4, 6)));
        if (selection == QLatin1String("images"))
            chosen.append(add_image(QStringLiteral("y.png"), test::pattern_image(6, 4)));
        Selection& bar = _controller->selection();
        bar.start_multi_select(chosen.first());
        for (const ClipItemPtr& item : chosen)
            bar.toggle_item_selection(item, true);
        _controller->copy_selected_items();
        QVERIFY(!bar.mode()); // a successful copy ends the selection
        const QStringList offered = targets();
        if (selection == QLatin1String("texts")) {
            QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("text/plain"))), QStringLiteral("два\r\n\r\nодин"));
        } else if (selection == QLatin1String("text and image")) {
            QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("text/plain"))), QStringLiteral("один"));
            QVERIFY(!offered.contains(QLatin1String("text/uri-list")));
            QCOMPARE(int(read_target(QStringLiteral("text/html")).count("<img ")), 1);
        } else {
            QVERIFY(offered.contains(QLatin1String("text/uri-list")));
            QCOMPARE(int(read_target(QStringLiteral("text/html")).count("<img ")), 2);
        }
        verify_history_unchanged(chosen.size());
    }

    void a_foreign_copy_after_an_own_write_is_captured()
    {
        _controller->copy_item(add_text(QStringLiteral("own")));
        QTest::qWait(20);
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        xclip.write("foreign text");
        xclip.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(_store->items.size(), 2, 10000);
        QCOMPARE(_store->items.first()->content, QStringLiteral("foreign text"));
        xclip.kill();
        xclip.waitForFinished(2000);
    }
};

QTEST_MAIN(TestCopyBackX11)
#include "test_copy_back_x11.moc"
