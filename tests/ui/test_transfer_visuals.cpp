// Transfer visuals: the overlay's 1.5 s ramp and easing on an injected clock, its badge texts, the failure
// and unknown-size states, a new ramp after clearing, the timer running only while shown; the progress card's
// texts; border segments that run across the outline's start.

#include "ui/look/card_transfer_overlay.h"
#include "ui/look/outline_path.h"
#include "ui/look/transfer_progress_card.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace vexlo;

namespace {

struct FakeClock {
    double now = 50.0;
    MonotonicClock clock()
    {
        return [this] { return now; };
    }
};

// A shown card with an overlay over it, on a clock the test moves.
struct OverlayOnCard {
    FakeClock time;
    QWidget card;
    CardTransferOverlay* overlay = nullptr;
    OverlayOnCard()
    {
        card.resize(160, 132);
        overlay = new CardTransferOverlay(&card);
        overlay->setGeometry(card.rect());
        overlay->set_clock(time.clock());
        card.show();
    }
    // The 30 ms steps that `seconds` of animation hold, at the clock's new time.
    void run(double seconds)
    {
        const int steps = int(seconds / 0.03 + 0.5);
        for (int i = 0; i < steps; ++i) {
            time.now += 0.03;
            overlay->advance_animation();
        }
    }
};

} // namespace

class TestTransferVisuals : public QObject {
    Q_OBJECT

private slots:
    void instant_upload_fills_over_the_ramp();
    void card_built_during_a_transfer_resumes_the_ramp();
    void badge_texts_data();
    void badge_texts();
    void unknown_total_then_known_and_failure();
    void clear_then_new_ramp_and_timer_only_while_shown();
    void progress_card_texts();
    void segments_wrap_at_the_outline_start();
    void painting_does_not_crash();
};

void TestTransferVisuals::instant_upload_fills_over_the_ramp()
{
    OverlayOnCard fixture;
    auto& overlay = *fixture.overlay;
    const double start = fixture.time.now;
    overlay.set_progress(QStringLiteral("Загрузка"), 0, 1000, false, start);
    QVERIFY(overlay.active);
    QVERIFY(overlay.isVisible());
    QVERIFY(overlay.animation_timer.isActive());
    QCOMPARE(overlay.display_ratio, 0.0);

    // The whole file went through within 100 ms.
    fixture.time.now = start + 0.1;
    overlay.set_progress(QStringLiteral("Загрузка"), 1000, 1000);
    QCOMPARE(overlay.target_ratio, 1.0);
    QVERIFY(overlay.display_ratio <= 0.1 / 1.5 + 1e-9);

    double previous = overlay.display_ratio;
    for (double t = 0.25; t <= 1.45; t += 0.25) {
        fixture.run(0.25);
        const double ramp = (fixture.time.now - start) / 1.5;
        QVERIFY2(overlay.display_ratio <= ramp + 1e-9, qPrintable(QString::number(t)));
        QVERIFY(overlay.display_ratio >= previous); // never backwards
        QVERIFY(overlay.display_ratio > ramp - 0.15); // follows the ramp closely
        previous = overlay.display_ratio;
    }
    QVERIFY(overlay.display_ratio < 1.0);
    fixture.run(1.0);
    QCOMPARE(overlay.display_ratio, 1.0);
    QCOMPARE(overlay.badge_text(), QStringLiteral("100%"));
}

void TestTransferVisuals::card_built_during_a_transfer_resumes_the_ramp()
{
    OverlayOnCard fixture;
    // The transfer began 0.9 s ago and is at 80 %: the new card starts at the ramp's position, not at 0.
    fixture.overlay->set_progress(QStringLiteral("Загрузка"), 800, 1000, false, fixture.time.now - 0.9);
    QCOMPARE(fixture.overlay->display_ratio, 0.6);
    // A smaller share later never moves the line back.
    fixture.overlay->set_progress(QStringLiteral("Загрузка"), 100, 1000);
    fixture.run(0.3);
    QCOMPARE(fixture.overlay->display_ratio, 0.6);
}

void TestTransferVisuals::badge_texts_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("badge");
    QTest::newRow("99.6 %") << qint64(996) << qint64(1000) << false << QStringLiteral("99%");
    QTest::newRow("half") << qint64(512) << qint64(1024) << false << QStringLiteral("50%");
    QTest::newRow("beyond total") << qint64(5000) << qint64(1000) << false << QStringLiteral("100%");
    QTest::newRow("negative counts") << qint64(-5) << qint64(-1) << false << QStringLiteral("•••");
    QTest::newRow("unknown size") << qint64(300) << qint64(0) << false << QStringLiteral("•••");
    QTest::newRow("failed") << qint64(300) << qint64(1000) << true << QStringLiteral("!");
}

void TestTransferVisuals::badge_texts()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(bool, failed);
    QFETCH(QString, badge);
    OverlayOnCard fixture;
    fixture.overlay->set_progress(QStringLiteral("Загрузка"), done, total, failed, fixture.time.now - 10);
    QVERIFY(fixture.overlay->done >= 0 && fixture.overlay->total >= 0);
    QCOMPARE(fixture.overlay->badge_text(), badge);
}

void TestTransferVisuals::unknown_total_then_known_and_failure()
{
    OverlayOnCard fixture;
    auto& overlay = *fixture.overlay;
    overlay.set_progress(QStringLiteral("Загрузка"), 100, 0);
    const double phase = overlay.phase;
    fixture.run(0.03);
    QCOMPARE(overlay.phase, phase + 0.022); // the segment circles
    QCOMPARE(overlay.display_ratio, 0.0);
    fixture.run(0.6);
    overlay.set_progress(QStringLiteral("Загрузка"), 500, 1000);
    fixture.run(3.0);
    QCOMPARE(overlay.badge_text(), QStringLiteral("50%"));
    overlay.set_progress(QStringLiteral("Загрузка"), 500, 1000, true);
    QCOMPARE(overlay.badge_text(), QStringLiteral("!"));
}

void TestTransferVisuals::clear_then_new_ramp_and_timer_only_while_shown()
{
    OverlayOnCard fixture;
    auto& overlay = *fixture.overlay;
    overlay.set_progress(QStringLiteral("Загрузка"), 1000, 1000, false, fixture.time.now - 5);
    QCOMPARE(overlay.display_ratio, 1.0);
    overlay.clear();
    QVERIFY(!overlay.active);
    QVERIFY(!overlay.isVisible());
    QVERIFY(!overlay.animation_timer.isActive());
    QCOMPARE(overlay.animation_started_at, 0.0);

    // A new transfer after clearing starts its own ramp from its own start.
    overlay.set_progress(QStringLiteral("Загрузка"), 1000, 1000, false, fixture.time.now);
    QCOMPARE(overlay.display_ratio, 0.0);
    QCOMPARE(overlay.animation_started_at, fixture.time.now);

    fixture.card.hide(); // a card scrolled away or cached: no repainting
    QVERIFY(!overlay.animation_timer.isActive());
    fixture.card.show();
    QVERIFY(overlay.animation_timer.isActive());

    // An overlay of a hidden card takes the state but starts no timer until it is shown.
    QWidget hidden_card;
    auto* hidden = new CardTransferOverlay(&hidden_card);
    hidden->set_progress(QStringLiteral("Загрузка"), 10, 100);
    QVERIFY(hidden->active);
    QVERIFY(!hidden->animation_timer.isActive());
    hidden_card.show();
    QVERIFY(hidden->animation_timer.isActive());
}

void TestTransferVisuals::progress_card_texts()
{
    QWidget row;
    auto* card = new TransferProgressCard(&row);
    QVERIFY(card->isHidden());
    QCOMPARE(card->height(), 92);
    row.resize(300, 100);
    row.show();
    card->set_progress(QStringLiteral("Скачивание"), QStringLiteral("отчёт.pdf"), 1048576, 3 * 1048576);
    QVERIFY(card->isVisible());
    QVERIFY(card->animation_timer.isActive());
    QCOMPARE(card->badge_text(), QStringLiteral("33%"));
    QCOMPARE(card->detail_text(), QStringLiteral("1.0 МБ из 3.0 МБ"));
    QCOMPARE(card->title_text(2000), QStringLiteral("Скачивание: отчёт.pdf"));

    // A long name is shortened in the middle: both ends stay.
    card->set_progress(QStringLiteral("Скачивание"),
        QStringLiteral("очень-длинное-имя-файла-которое-не-помещается-в-карточку-итог.pdf"), 5, 0);
    const QString title = card->title_text(180);
    QVERIFY(title.contains(QChar(0x2026)));
    QVERIFY(title.startsWith(QStringLiteral("Скач")));
    QVERIFY(title.endsWith(QStringLiteral(".pdf")));
    QCOMPARE(card->badge_text(), QStringLiteral("•••"));
    QCOMPARE(card->detail_text(), QStringLiteral("0.0 МБ"));

    card->set_progress(QStringLiteral("Скачивание"), QStringLiteral("a"), -10, -20);
    QCOMPARE(card->done, 0);
    QCOMPARE(card->total, 0);

    const double phase = card->phase;
    card->advance_animation();
    QCOMPARE(card->phase, phase + 0.012);
    card->stop_animation();
    QVERIFY(!card->isVisible());
    QVERIFY(!card->animation_timer.isActive());
}

void TestTransferVisuals::segments_wrap_at_the_outline_start()
{
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath outline = rounded_outline_path(rect, 8);
    const OutlineMeasure measure(outline);
    QCOMPARE(measure.point_at(0), QPointF(8, 0)); // starts at the top-left, runs along the top
    QVERIFY(measure.point_at(0.1).x() > 8 && qFuzzyIsNull(measure.point_at(0.1).y()));

    // A segment from 0.9 over 0.24 crosses the start: two sub-paths, no chord through the inside.
    const QPainterPath crossing = TransferProgressCard::path_segment(outline, 0.9, 0.24);
    QCOMPARE(crossing.toSubpathPolygons().size(), 2);
    const QPainterPath plain = TransferProgressCard::path_segment(outline, 0.1, 0.24);
    QCOMPARE(plain.toSubpathPolygons().size(), 1);
    QCOMPARE(plain.elementCount(), std::max(8, int(0.24 * 180)) + 1);
    // The whole outline closes on itself.
    const QPainterPath full = TransferProgressCard::path_segment(outline, 0, 1);
    QCOMPARE(full.toSubpathPolygons().size(), 1);
    QVERIFY(QLineF(full.pointAtPercent(0), full.pointAtPercent(1)).length() < 0.01);
}

void TestTransferVisuals::painting_does_not_crash()
{
    for (const Theme theme : {Theme::dark, Theme::light}) {
        OverlayOnCard fixture;
        fixture.overlay->set_theme(theme);
        QImage image(fixture.card.size(), QImage::Format_ARGB32_Premultiplied);
        for (const bool failed : {false, true}) {
            for (const qint64 total : {qint64(0), qint64(1000)}) {
                fixture.overlay->clear();
                fixture.overlay->set_progress(QStringLiteral("Загрузка"), 700, total, failed, fixture.time.now - 1);
                fixture.run(0.3);
                image.fill(Qt::transparent);
                fixture.overlay->render(&image);
            }
        }
        // A tiny card has no room for the border.
        fixture.overlay->resize(8, 8);
        fixture.overlay->render(&image);

        TransferProgressCard card;
        card.set_theme(theme);
        card.resize(280, 92);
        card.set_progress(QStringLiteral("Скачивание"), QStringLiteral("файл.zip"), 10, 100);
        QImage card_image(card.size(), QImage::Format_ARGB32_Premultiplied);
        card.render(&card_image);
        int coloured = 0;
        for (int x = 0; x < card_image.width(); ++x)
            coloured += qAlpha(card_image.pixel(x, 46)) > 0;
        QVERIFY(coloured > 200); // the filled border rectangle is painted
    }
}

QTEST_MAIN(TestTransferVisuals)
#include "test_transfer_visuals.moc"
