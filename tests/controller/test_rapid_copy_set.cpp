// Rapid copy sets on a recording clipboard writer with an injected clock: which copies form one set, the
// set's clipboard in set order, arming the smart paste, the running borders and the tab-switch window,
// and cloud originals that complete the clipboard when they arrive (from the reference service).

#include "cloud_uploads_fixture.h"
#include "controller/view_model.h"
#include "copy_back_fixture.h"

#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;
using vexlo::test::CopyBack;

namespace {

QStringList kinds(const QList<ClipboardPart>& parts)
{
    QStringList out;
    for (const ClipboardPart& part : parts)
        out.append(part.first);
    return out;
}

// Short windows so that expiry runs through the event loop quickly; the real lengths are checked apart.
void use_short_windows(RapidCopySet& set)
{
    set.set_window_ms = 40;
    set.tab_switch_window_ms = 100;
}

} // namespace

class TestRapidCopySet : public QObject {
    Q_OBJECT

private slots:
    void windows_of_the_set()
    {
        CopyBack c;
        QCOMPARE(c.rapid.set_window_ms, 2000);
        QCOMPARE(c.rapid.tab_switch_window_ms, 5000);
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("a")));
        QVERIFY(c.rapid.is_open());
        QCOMPARE(c.rapid.rapid_copy_timer.interval(), 2000);
        QVERIFY(c.rapid.rapid_copy_timer.isSingleShot());
    }

    void copies_within_the_window_form_one_set()
    {
        CopyBack c;
        use_short_windows(c.rapid);
        const ClipItemPtr a = c.add_text(QStringLiteral("a"));
        const ClipItemPtr b = c.add_text(QStringLiteral("b"));
        const ClipItemPtr d = c.add_text(QStringLiteral("d"));
        c.rapid.queue_rapid_copy_item(a);
        c.rapid.queue_rapid_copy_item(b);
        c.rapid.queue_rapid_copy_item(a); // already in: keeps its place, restarts the window
        c.rapid.queue_rapid_copy_item(d);
        QCOMPARE(c.rapid.rapid_copy_order.size(), 3);
        QCOMPARE(c.writer.last().mime->text(), QStringLiteral("a\r\n\r\nb\r\n\r\nd"));
        QCOMPARE(c.player.played.size(), 4);

        // The window runs out on the event loop: the next copy starts a new set of one.
        QTRY_VERIFY(!c.rapid.is_open());
        QCOMPARE(c.rapid.rapid_copy_order.size(), 3); // a closed set stays until the next copy
        c.rapid.queue_rapid_copy_item(b);
        QCOMPARE(c.rapid.rapid_copy_order, QStringList {c.selection.item_key(*b)});
        QCOMPARE(c.writer.last().mime->text(), QStringLiteral("b"));
    }

    void single_text_keeps_its_html()
    {
        CopyBack c;
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("x"), QStringLiteral("<i>x</i>")));
        QCOMPARE(c.writer.last().mime->html(), QStringLiteral("<i>x</i>"));
        QCOMPARE(c.writer.last().mime->text(), QStringLiteral("x"));
        QVERIFY(c.writer.ignoring());
    }

    void single_image_is_the_image()
    {
        CopyBack c;
        c.rapid.queue_rapid_copy_item(c.add_image_file(QStringLiteral("p.png"), test::pattern_image(3, 2)));
        QVERIFY(c.writer.last().mime->hasImage());
        QVERIFY(c.smart_paste.armed.isEmpty());
    }

    void text_image_text_in_set_order()
    {
        CopyBack c;
        const ClipItemPtr a = c.add_text(QStringLiteral(" A "));
        const ClipItemPtr b = c.add_image_file(QStringLiteral("b.png"), test::pattern_image(3, 3));
        const ClipItemPtr t = c.add_text(QStringLiteral("C"));
        c.rapid.queue_rapid_copy_item(a);
        c.rapid.queue_rapid_copy_item(b);
        c.rapid.queue_rapid_copy_item(t);
        const QMimeData& mime = *c.writer.last().mime;
        QCOMPARE(mime.text(), QStringLiteral("A\r\n\r\nC"));
        const QString html = mime.html();
        const qsizetype at_a = html.indexOf(QLatin1String("> A <")); // the HTML keeps the text as it is
        const qsizetype at_b = html.indexOf(QLatin1String("<img "));
        const qsizetype at_c = html.indexOf(QLatin1String(">C<"));
        QVERIFY(at_a > 0 && at_a < at_b && at_b < at_c);
        QVERIFY(!html.contains(QLatin1String("<div><br></div>"))); // no two texts meet
        QVERIFY(!mime.hasUrls()); // the set has text
        QCOMPARE(c.smart_paste.armed.size(), 2); // armed anew by each rebuild that holds text and an image
        QCOMPARE(kinds(c.smart_paste.armed.last()), (QStringList {"text", "image", "text"}));
        QCOMPARE(c.smart_paste.armed.last().at(1).second, b->content);
        QVERIFY(c.rapid.smart_paste_armed);
    }

    void two_texts_arm_nothing_and_a_new_set_disarms()
    {
        CopyBack c;
        use_short_windows(c.rapid);
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("one")));
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("two")));
        QVERIFY(c.smart_paste.armed.isEmpty());
        QCOMPARE(c.smart_paste.cancels, 1); // the first copy of a set
        QTRY_VERIFY(!c.rapid.is_open());
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("three")));
        QCOMPARE(c.smart_paste.cancels, 2);
    }

    void arming_refused_off_windows()
    {
        CopyBack c;
        SmartPaste unavailable; // the default: reports that nothing was armed
        RapidCopySet set(c.writer, c.sounds, unavailable, nullptr);
        set.hooks.item_key = c.rapid.hooks.item_key;
        set.queue_rapid_copy_item(c.add_text(QStringLiteral("t")));
        set.queue_rapid_copy_item(c.add_image_file(QStringLiteral("i.png"), test::pattern_image(2, 2)));
        QVERIFY(!set.smart_paste_armed);
        QVERIFY(c.writer.last().mime->hasHtml()); // the clipboard is written all the same
    }

    void borders_run_in_step_from_one_start_time()
    {
        CopyBack c;
        QList<QPair<QStringList, double>> synced;
        int tab_stops = 0;
        c.rapid.hooks.sync_rapid_copy_animations = [&](const QStringList& keys, double started_at) {
            synced.append({keys, started_at});
        };
        c.rapid.hooks.stop_kind_transition_animations = [&] { ++tab_stops; };
        const ClipItemPtr a = c.add_text(QStringLiteral("a"));
        const ClipItemPtr b = c.add_text(QStringLiteral("b"));
        c.rapid.queue_rapid_copy_item(a);
        c.clock += 1.0;
        c.rapid.queue_rapid_copy_item(b);
        QCOMPARE(synced.size(), 2);
        QCOMPARE(synced.last().first, (QStringList {c.selection.item_key(*a), c.selection.item_key(*b)}));
        QCOMPARE(synced.last().second, 1001.0); // both buttons restart from the second copy's time
        QCOMPARE(tab_stops, 2);
    }

    void tab_switch_extends_the_set_data()
    {
        QTest::addColumn<ViewKind>("kind");
        QTest::addColumn<bool>("has_tab");
        QTest::newRow("files tab") << ViewKind::attachment << true;
        QTest::newRow("a tab that cannot run the border") << ViewKind::favorite << false;
    }
    void tab_switch_extends_the_set()
    {
        QFETCH(ViewKind, kind);
        QFETCH(bool, has_tab);
        CopyBack c;
        QList<ViewKind> animated;
        double tab_started = 0;
        c.rapid.hooks.start_kind_tab_animation = [&](ViewKind tab, double started_at) {
            if (tab != ViewKind::attachment)
                return false;
            animated.append(tab);
            tab_started = started_at;
            return true;
        };
        // Outside a set a tab switch changes nothing.
        c.rapid.start_kind_transition_animation(kind);
        QVERIFY(animated.isEmpty());
        QVERIFY(!c.rapid.is_open());

        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("a")));
        c.clock += 1.0;
        c.rapid.start_kind_transition_animation(kind);
        QCOMPARE(c.rapid.rapid_copy_timer.interval(), has_tab ? 5000 : 2000);
        QCOMPARE(animated.size(), has_tab ? 1 : 0);
        if (has_tab)
            QCOMPARE(tab_started, 1001.0);

        // The longer window runs out on the event loop too.
        use_short_windows(c.rapid);
        c.rapid.start_kind_transition_animation(kind);
        QVERIFY(c.rapid.is_open() == has_tab || c.rapid.is_open());
        QTRY_VERIFY_WITH_TIMEOUT(!c.rapid.is_open(), 6000);
    }

    void missing_files_are_left_out()
    {
        CopyBack c;
        const ClipItemPtr image = c.add_image_file(QStringLiteral("gone.png"), test::pattern_image(2, 2));
        QVERIFY(QFile::remove(image->content));
        c.rapid.queue_rapid_copy_item(image);
        QVERIFY(c.writer.writes.empty()); // a single image that does not load writes nothing
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("kept")));
        QCOMPARE(c.writer.last().mime->text(), QStringLiteral("kept"));
        QCOMPARE(kinds(c.rapid.last_parts), QStringList {"text"});
        QVERIFY(c.smart_paste.armed.isEmpty());
    }

    void attachments_of_the_set()
    {
        CopyBack c;
        const ClipItemPtr pdf = c.add_attachment(QStringLiteral("a.pdf"), "%PDF");
        c.rapid.queue_rapid_copy_item(pdf);
        c.rapid.queue_rapid_copy_item(c.add_text(QStringLiteral("note")));
        const QMimeData& mime = *c.writer.last().mime;
        QVERIFY(!mime.hasUrls()); // with text, files are in neither the URL list nor the HTML
        QCOMPARE(mime.text(), QStringLiteral("note"));
        QVERIFY(c.smart_paste.armed.isEmpty()); // a file and a text: no image, nothing armed
        QCOMPARE(kinds(c.rapid.last_parts), (QStringList {"file", "text"}));
    }

    void cloud_originals_complete_the_set()
    {
        test::ReferenceService service;
        QVERIFY(service.start());
        const QString email = QStringLiteral("rapid@example.org");
        QVERIFY(!service.create_account(email, test::TEST_PASSWORD, QString()).isEmpty());
        CopyBack probe_home; // the data folder of this case
        test::Device device(service.url());
        QVERIFY(device.sign_in(email));
        const QByteArray original = test::png_of(test::pattern_image(30, 20, 7));
        const QString image_path = probe_home.file(QStringLiteral("shot.png"), original);
        const QString image_name = test::upload_to_service(device, image_path, false);
        QVERIFY(!image_name.isEmpty());
        const QString pdf_path = probe_home.file(QStringLiteral("doc.pdf"), "%PDF-1.4 cloud");
        const QString pdf_name = test::upload_to_service(device, pdf_path, true);
        QVERIFY(!pdf_name.isEmpty());

        test::RecordingSmartPaste smart_paste;
        CopyActions actions(*probe_home.store, probe_home.writer, probe_home.selection, probe_home.sounds, smart_paste,
            device.sync.get());
        RapidCopySet set(probe_home.writer, probe_home.sounds, smart_paste, device.sync.get());
        set.hooks.item_key = probe_home.rapid.hooks.item_key;
        set.set_window_ms = 40;
        actions.rapid_copy = &set;
        actions.connect_cloud();

        const ClipItemPtr text = probe_home.add_text(QStringLiteral("before"));
        const ClipItemPtr image = probe_home.add_cloud_image(image_name);
        const ClipItemPtr attachment = probe_home.add_attachment(QStringLiteral("doc.pdf"), "%PDF-1.4 cloud", false);
        attachment->remote_file_name = pdf_name;
        set.queue_rapid_copy_item(text);
        set.queue_rapid_copy_item(image);
        set.queue_rapid_copy_item(attachment);
        QCOMPARE(set.rapid_copy_pending_count(), 2);
        QVERIFY(smart_paste.armed.isEmpty()); // nothing is armed while originals are awaited
        QCOMPARE(probe_home.writer.last().mime->text(), QStringLiteral("before")); // the rest is written

        // The set closes; the originals still arrive and complete its clipboard.
        QTRY_VERIFY(!set.is_open());
        QTRY_COMPARE_WITH_TIMEOUT(set.rapid_copy_pending_count(), 0, 15000);
        const QMimeData& mime = *probe_home.writer.last().mime;
        QCOMPARE(mime.html().count(QLatin1String("<img ")), 1);
        QCOMPARE(kinds(set.last_parts), (QStringList {"text", "image", "file"}));
        const QString cached = set.rapid_copy_image_downloads.value(image_name).value_or(QString());
        QCOMPARE(test::read_file(cached), original);
        QCOMPARE(attachment->content, set.rapid_copy_attachment_downloads.value(pdf_name).value_or(QString()));
        QCOMPARE(test::read_file(attachment->content), QByteArray("%PDF-1.4 cloud"));
        QCOMPARE(smart_paste.armed.size(), 1);
        QCOMPARE(kinds(smart_paste.armed.last()), (QStringList {"text", "image", "file"}));
    }
};

QTEST_MAIN(TestRapidCopySet)
#include "test_rapid_copy_set.moc"
