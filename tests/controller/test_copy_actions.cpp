// The copy actions on a recording clipboard writer: which payload each copy writes (file list, mixed
// block, text with HTML, image), the multi-selection copy with originals awaited from the cloud, and the
// downloaded attachment becoming the entry's local file.

#include "copy_back_fixture.h"
#include "settings/paths.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;
using vexlo::test::CopyBack;
using Write = FakeClipboardWriter::Write;

namespace {

int image_count(const QString& html)
{
    return int(html.count(QStringLiteral("<img ")));
}

QStringList absolute(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        out.append(QFileInfo(path).canonicalFilePath());
    return out;
}

} // namespace

class TestCopyActions : public QObject {
    Q_OBJECT

private slots:
    void common_writer_chooses_the_payload_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("file_list");
        QTest::addColumn<int>("inline_images");
        QTest::addColumn<bool>("url_list");
        QTest::newRow("one file") << QStringList {"a.pdf"} << "" << true << 0 << false;
        QTest::newRow("one image") << QStringList {"a.png"} << "" << true << 0 << false;
        QTest::newRow("a PNG and a PDF") << QStringList {"a.png", "b.pdf"} << "" << true << 0 << false;
        QTest::newRow("two PNG files") << QStringList {"a.png", "b.PNG"} << "" << false << 2 << true;
        QTest::newRow("text alone") << QStringList {} << "x" << false << 0 << false;
        QTest::newRow("text and an image") << QStringList {"a.png"} << "x" << false << 1 << false;
        QTest::newRow("missing files only") << QStringList {"missing"} << "" << false << -1 << false;
    }
    void common_writer_chooses_the_payload()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(bool, file_list);
        QFETCH(int, inline_images);
        QFETCH(bool, url_list);
        CopyBack c;
        c.selection.start_multi_select(c.add_text(QStringLiteral("chosen")));
        QStringList paths;
        for (const QString& name : names) {
            if (name == QLatin1String("missing")) {
                paths.append(c.home.path(QStringLiteral("nothing-here.pdf")));
                continue;
            }
            const QByteArray bytes = name.endsWith(QLatin1String("pdf")) ? QByteArray("%PDF-1.4")
                                                                         : test::png_of(test::pattern_image(4, 4));
            paths.append(c.file(name, bytes));
        }
        const bool written = c.actions.set_mixed_clipboard(paths, text);
        if (inline_images < 0) {
            QVERIFY(!written);
            QVERIFY(c.writer.writes.empty());
            QVERIFY(c.selection.mode()); // nothing copied: the selection stays
            QVERIFY(c.player.played.isEmpty());
            return;
        }
        QVERIFY(written);
        QCOMPARE(int(c.writer.writes.size()), 1);
        const Write& write = c.writer.last();
        QCOMPARE(write.kind == Write::Kind::files, file_list);
        if (file_list) {
            QCOMPARE(write.paths, absolute(paths));
            QVERIFY(write.text.isEmpty());
            QVERIFY(c.writer.ignoring());
        } else {
            QCOMPARE(image_count(write.mime->html()), inline_images);
            QCOMPARE(write.mime->hasUrls(), url_list);
            QCOMPARE(write.mime->formats().contains(QStringLiteral("text/plain")), !text.isEmpty());
            if (!text.isEmpty())
                QCOMPARE(write.mime->text(), text);
        }
        // Text with files drops an armed smart paste.
        QCOMPARE(c.smart_paste.cancels, !text.isEmpty() && !names.isEmpty() ? 1 : 0);
        QVERIFY(!c.selection.mode());
        QVERIFY(c.selection.empty());
        QCOMPARE(c.player.played.size(), 1);
    }

    void file_list_failure_falls_back_to_the_mixed_block()
    {
        CopyBack c;
        const QString pdf = c.file(QStringLiteral("a.pdf"), "%PDF");
        struct Failing : FakeClipboardWriter {
            bool put_files(const QStringList&, const QString&) override { return false; }
        } writer;
        CopyActions actions(*c.store, writer, c.selection, c.sounds, c.smart_paste, nullptr);
        QVERIFY(actions.set_mixed_clipboard({pdf}));
        QCOMPARE(int(writer.writes.size()), 1);
        QVERIFY(writer.last().mime->hasUrls());
        QCOMPARE(writer.last().mime->urls().value(0).toLocalFile(), pdf);
    }

    void ignore_state_of_the_writes()
    {
        CopyBack c;
        const QString pdf = c.file(QStringLiteral("a.pdf"), "%PDF");
        QVERIFY(c.actions.set_mixed_clipboard({pdf}));
        QVERIFY(c.writer.ignoring());
        QVERIFY(c.writer.consume_own_change());
        QVERIFY(!c.writer.consume_own_change()); // exactly one notification is swallowed
        c.actions.copy_item(c.add_text(QStringLiteral("t")));
        QVERIFY(c.writer.ignoring());
    }

    void copy_one_item_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text with html") << "text html";
        QTest::newRow("plain text") << "text";
        QTest::newRow("image") << "image";
        QTest::newRow("unreadable image") << "broken image";
        QTest::newRow("local attachment") << "attachment";
        QTest::newRow("attachment without any file") << "lost attachment";
    }
    void copy_one_item()
    {
        QFETCH(QString, kind);
        CopyBack c;
        ClipItemPtr item;
        if (kind.startsWith(QLatin1String("text")))
            item = c.add_text(QStringLiteral("a < b & 'c'"), kind.endsWith(QLatin1String("html")) ? "<b>a</b>" : "");
        else if (kind == QLatin1String("image"))
            item = c.add_image_file(QStringLiteral("p.png"), test::pattern_image(5, 3));
        else if (kind == QLatin1String("broken image")) {
            item = c.add_image_file(QStringLiteral("p.png"), test::pattern_image(5, 3));
            QVERIFY(test::write_file(item->content, "not an image"));
        } else if (kind == QLatin1String("attachment"))
            item = c.add_attachment(QStringLiteral("r.pdf"), "%PDF-1.7");
        else
            item = c.add_attachment(QStringLiteral("gone.pdf"), "%PDF", false);
        c.actions.copy_item(item);

        if (kind == QLatin1String("broken image") || kind == QLatin1String("lost attachment")) {
            QVERIFY(c.writer.writes.empty());
            QVERIFY(!c.writer.ignoring());
            QVERIFY(c.player.played.isEmpty());
            return;
        }
        QCOMPARE(int(c.writer.writes.size()), 1);
        QCOMPARE(c.player.played.size(), 1);
        const Write& write = c.writer.last();
        if (kind.startsWith(QLatin1String("text"))) {
            QCOMPARE(write.mime->text(), QStringLiteral("a < b & 'c'"));
            QCOMPARE(write.mime->hasHtml(), kind.endsWith(QLatin1String("html")));
            if (write.mime->hasHtml())
                QCOMPARE(write.mime->html(), QStringLiteral("<b>a</b>"));
        } else if (kind == QLatin1String("image")) {
            QCOMPARE(qvariant_cast<QImage>(write.mime->imageData()).convertToFormat(QImage::Format_RGB32),
                test::pattern_image(5, 3));
        } else {
            QCOMPARE(write.kind, Write::Kind::files);
            QCOMPARE(write.paths, absolute({item->content}));
        }
    }

    void selection_copy_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("two texts") << "texts";
        QTest::newRow("only attachments") << "attachments";
        QTest::newRow("a text and two images") << "images";
    }
    void selection_copy()
    {
        QFETCH(QString, case_name);
        CopyBack c;
        if (case_name == QLatin1String("texts")) {
            const ClipItemPtr b = c.add_text(QStringLiteral("  b \n"));
            const ClipItemPtr a = c.add_text(QStringLiteral("\ta  "));
            c.selection.start_multi_select(b);
            c.selection.toggle_item_selection(a, true);
            c.actions.copy_selected_items();
            QCOMPARE(c.writer.last().mime->text(), QStringLiteral("a\r\n\r\nb")); // history order, trimmed
            QVERIFY(!c.selection.mode());
        } else if (case_name == QLatin1String("attachments")) {
            c.selection.start_multi_select(c.add_attachment(QStringLiteral("x.pdf"), "%PDF"));
            c.actions.copy_selected_items();
            QVERIFY(c.writer.writes.empty());
            QVERIFY(c.selection.mode());
        } else {
            const ClipItemPtr first = c.add_image_file(QStringLiteral("1.png"), test::pattern_image(3, 3, 1));
            const ClipItemPtr second = c.add_image_file(QStringLiteral("2.png"), test::pattern_image(3, 3, 2));
            const ClipItemPtr text = c.add_text(QStringLiteral("caption"));
            c.selection.start_multi_select(first);
            c.selection.toggle_item_selection(second, true);
            c.selection.toggle_item_selection(text, true);
            c.actions.copy_selected_items();
            const Write& write = c.writer.last();
            QCOMPARE(write.kind, Write::Kind::mime);
            QCOMPARE(write.mime->text(), QStringLiteral("caption"));
            QVERIFY(!write.mime->hasUrls()); // text with images: no file list
            QCOMPARE(image_count(write.mime->html()), 2);
            QVERIFY(write.mime->html().indexOf(QLatin1String("alt=\"2.png\""))
                < write.mime->html().indexOf(QLatin1String("alt=\"1.png\"")));
        }
    }

    void multi_copy_waits_for_cloud_originals()
    {
        CopyBack c;
        const ClipItemPtr local = c.add_image_file(QStringLiteral("local.png"), test::pattern_image(4, 4, 1));
        const ClipItemPtr cloud = c.add_cloud_image(QStringLiteral("f00d.JPG"));
        c.selection.start_multi_select(cloud);
        c.selection.toggle_item_selection(local, true);
        c.actions.copy_selected_items();
        QVERIFY(c.writer.writes.empty());
        QVERIFY(c.actions.pending_multi_copy.has_value());

        c.actions.multi_copy_downloaded_image("other", QStringLiteral("not-awaited.png"));
        QVERIFY(c.writer.writes.empty());

        const QByteArray original = test::png_of(test::pattern_image(6, 6, 2));
        c.actions.multi_copy_downloaded_image(original, QStringLiteral("f00d.JPG"));
        QVERIFY(!c.actions.pending_multi_copy.has_value());
        QCOMPARE(int(c.writer.writes.size()), 1);
        const QString html = c.writer.last().mime->html();
        QCOMPARE(image_count(html), 2);
        const QString cached = CopyActions::cache_original_image(original, QStringLiteral("f00d.JPG"));
        QVERIFY(cached.endsWith(QLatin1String(".jpg")));
        QCOMPARE(QFileInfo(cached).fileName().size(), 64 + 4);
        // The local image first, the downloaded one second.
        QVERIFY(html.indexOf(QLatin1String("alt=\"local.png\"")) < html.indexOf(QFileInfo(cached).fileName()));
        const QList<QUrl> urls = c.writer.last().mime->urls();
        QCOMPARE(urls.size(), 2);
        QCOMPARE(urls.at(0).toLocalFile(), local->content);
        QCOMPARE(urls.at(1).toLocalFile(), cached);
    }

    void downloaded_attachment_becomes_the_local_file()
    {
        CopyBack c;
        const ClipItemPtr item = c.add_attachment(QStringLiteral("report.pdf"), "%PDF-cloud", false);
        item->remote_file_name = QStringLiteral("abc123.pdf");
        const QString temporary = c.home.path(QStringLiteral("Vexlo/files/.download-1.part"));
        QVERIFY(test::write_file(temporary, "%PDF-cloud"));
        QSignalSpy changed(&c.actions, &CopyActions::history_changed);
        QSignalSpy paste(&c.actions, &CopyActions::paste_keys_wanted);
        c.actions.quick_paste_attachment_after_copy = true;
        c.actions.copy_downloaded_attachment(temporary, QStringLiteral("abc123.pdf"), QStringLiteral("report.pdf"));
        const QString target = files_dir() + QStringLiteral("/report.pdf");
        QVERIFY(!QFileInfo::exists(temporary));
        QCOMPARE(test::read_file(target), QByteArray("%PDF-cloud"));
        QCOMPARE(item->content, target);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(c.writer.last().kind, Write::Kind::files);
        QCOMPARE(c.writer.last().paths, absolute({target}));
        QVERIFY(!c.actions.quick_paste_attachment_after_copy);
        QVERIFY(paste.wait(2000));

        // A hostile name cannot leave the files folder.
        QVERIFY(test::write_file(temporary, "x"));
        c.actions.copy_downloaded_attachment(temporary, QStringLiteral("n"), QStringLiteral("../../escape.txt"));
        QVERIFY(QFileInfo::exists(files_dir() + QStringLiteral("/escape.txt")));
    }

    void downloaded_image_copy()
    {
        CopyBack c;
        c.actions.copy_downloaded_image("garbage", QStringLiteral("x.png"));
        QVERIFY(c.writer.writes.empty());
        c.actions.copy_downloaded_image(test::png_of(test::pattern_image(7, 2)), QStringLiteral("x.png"));
        QCOMPARE(int(c.writer.writes.size()), 1);
        QVERIFY(c.writer.last().mime->hasImage());
        QCOMPARE(c.player.played.size(), 1);
    }
};

QTEST_MAIN(TestCopyActions)
#include "test_copy_actions.moc"
