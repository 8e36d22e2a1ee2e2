// The copy button's border line: its progress follows a start time on an injected clock, a running line only
// restarts on request, buttons with one start time run in step, and the end is reported once.

#include "ui/look/animated_copy_button.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

struct FakeClock {
    double now = 100.0;
    MonotonicClock clock()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestCopyButton : public QObject {
    Q_OBJECT

private slots:
    void progress_follows_the_start_time();
    void running_line_restarts_only_on_request();
    void buttons_with_one_start_time_run_in_step();
    void stop_ends_without_notification();
};

void TestCopyButton::progress_follows_the_start_time()
{
    FakeClock time;
    AnimatedCopyButton button;
    button.set_clock(time.clock());
    QSignalSpy finished(&button, &AnimatedCopyButton::animation_finished);

    button.start_copy_animation();
    QVERIFY(button.animation_active());
    QCOMPARE(button.border_progress(), 0.002); // visible at once
    time.now += 0.5;
    button.advance_animation();
    QCOMPARE(button.border_progress(), 0.25);
    time.now += 1.6;
    button.advance_animation();
    QCOMPARE(button.border_progress(), 1.0);
    QVERIFY(button.animation_active()); // the short pause before the end
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(button.border_progress(), 0.0);
    QVERIFY(!button.animation_active());

    button.start_copy_animation(false, std::nullopt, 0.01); // the duration is at least 0.1 s
    QCOMPARE(button.animation_duration(), 0.1);
}

void TestCopyButton::running_line_restarts_only_on_request()
{
    FakeClock time;
    AnimatedCopyButton button;
    button.set_clock(time.clock());
    button.start_copy_animation();
    time.now += 1.0;
    button.advance_animation();
    QCOMPARE(button.border_progress(), 0.5);

    button.start_copy_animation(); // ignored while running
    QCOMPARE(button.animation_started_at(), 100.0);
    button.advance_animation();
    QCOMPARE(button.border_progress(), 0.5);

    button.start_copy_animation(true);
    QCOMPARE(button.animation_started_at(), 101.0);
    QCOMPARE(button.border_progress(), 0.002);
}

void TestCopyButton::buttons_with_one_start_time_run_in_step()
{
    FakeClock time;
    AnimatedCopyButton first, second;
    first.set_clock(time.clock());
    second.set_clock(time.clock());
    first.start_copy_animation(false, 99.0);
    time.now += 0.7;
    second.start_copy_animation(true, 99.0); // joins later with the same start
    first.advance_animation();
    second.advance_animation();
    QCOMPARE(first.border_progress(), second.border_progress());
    QCOMPARE(second.border_progress(), 0.85);
}

void TestCopyButton::stop_ends_without_notification()
{
    AnimatedCopyButton button;
    QSignalSpy finished(&button, &AnimatedCopyButton::animation_finished);
    button.start_copy_animation(false, std::nullopt, 0.1);
    button.stop_copy_animation();
    QVERIFY(!button.animation_active());
    QCOMPARE(button.border_progress(), 0.0);
    QTest::qWait(250); // well past the duration: nothing may arrive
    QCOMPARE(finished.count(), 0);
}

QTEST_MAIN(TestCopyButton)
#include "test_copy_button.moc"
