/*
 * Exercises the two implementations of platform::Clock: a fake whose time moves only through
 * advance(), and the system one driven by the Qt event loop. The fake becomes Clock::instance()
 * while it lives, so code asking for the shared clock gets the fake, and the system clock is back
 * once it is gone. A timer runs only while its TimerHandle is held, which is why the tests keep
 * handles in locals and care about where these are declared.
 */
#include "fake_clock.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace velmora;
using platform::TimerHandle;

namespace {

// Runs the event loop until done() holds (bounded, so a broken timer fails the test).
template <class F>
void runUntil(F done)
{
    // The guard reads real time, and the 20 ms cap per pass lets the loop look at done() and the
    // 10 s limit again regularly.
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(FakeClock, firesDueTimersInOrderEachAtItsOwnInstant)
{
    test::FakeClock clock(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    auto& source = platform::Clock::instance();
    ASSERT_EQ(&source, &clock);
    QStringList fired;
    auto note = [&](const char* name) {
        return [&fired, &clock, name] { fired << QString("%1@%2").arg(name).arg(clock.elapsedMs()); };
    };
    TimerHandle a = source.startTimer(100, false, note("A"));
    TimerHandle b = source.startTimer(50, true, note("B"));
    TimerHandle c = source.startTimer(100, false, note("C"));
    TimerHandle d = source.startTimer(120, false, note("D"));
    // Declared outside the callback that fills it: a handle local to the callback would stop F as
    // soon as E returned.
    TimerHandle late;
    TimerHandle e = source.startTimer(60, false, [&] {
        fired << "E@60";
        late = clock.startTimer(30, false, note("F")); // due within the same advance
    });
    d.cancel();
    clock.advance(160);
    // E runs with the clock at 60, so F falls due at 60 + 30 = 90. At 100, A and C go first in
    // their starting order, and B follows because its second run was only scheduled at 50. D was
    // cancelled before its 120.
    EXPECT_EQ(fired, (QStringList{"B@50", "E@60", "F@90", "A@100", "C@100", "B@100", "B@150"}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0, 160)));
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(b.isActive());

    b = TimerHandle(); // dropping the handle stops the timer
    fired.clear();
    clock.advance(1000);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST(FakeClock, aRepeatingTimerMayCancelItselfFromItsCallback)
{
    test::FakeClock clock;
    int runs = 0;
    // The handle exists before the timer starts so that the callback can capture it by reference
    // and cancel through it.
    TimerHandle handle;
    handle = clock.startTimer(10, true, [&] {
        if (++runs == 3)
            handle.cancel();
    });
    clock.advance(100);
    // 100 ms would allow ten runs; cancelling in the third must also drop the runs left in the
    // same advance.
    EXPECT_EQ(runs, 3);
}

// A coroutine waiting on a fake timer must not stay suspended for ever when
// the test ends: the clock's end fires what is still pending, once.
TEST(FakeClock, pendingOneShotTimersFireWhenTheClockGoes)
{
    QStringList fired;
    // These must outlive the clock. Declared inside the block after it, they would be destroyed
    // first and stop their timers before the clock's end could fire them.
    TimerHandle once, repeating, cancelled, chained;
    {
        test::FakeClock clock;
        once = clock.startTimer(5000, false, [&] {
            fired << "once";
            // The shared instance must still accept timers while the clock is ending, and what is
            // started then fires too.
            chained = platform::Clock::instance().startTimer(10, false, [&] { fired << "chained"; });
        });
        repeating = clock.startTimer(100, true, [&] { fired << "repeating"; });
        cancelled = clock.startTimer(10, false, [&] { fired << "cancelled"; });
        cancelled.cancel();
    }
    EXPECT_EQ(fired, (QStringList{"once", "chained"}));
    EXPECT_NE(dynamic_cast<platform::SystemClock*>(&platform::Clock::instance()), nullptr);
}

TEST(SystemClock, firesOnTheEventLoopAndCancelledTimersNever)
{
    platform::SystemClock clock;
    bool cancelledFired = false;
    TimerHandle cancelled = clock.startTimer(0, false, [&] { cancelledFired = true; });
    cancelled.cancel();
    int repeats = 0;
    TimerHandle repeating;
    repeating = clock.startTimer(1, true, [&] {
        if (++repeats == 3)
            repeating.cancel(); // from inside its own callback
    });
    bool fired = false;
    TimerHandle once = clock.startTimer(5, false, [&] { fired = true; });
    EXPECT_TRUE(once.isActive());
    // Waiting for "at least 3" lets the loop end even if the cancel failed; the exact count is
    // checked below.
    runUntil([&] { return fired && repeats >= 3; });
    EXPECT_TRUE(fired);
    EXPECT_FALSE(once.isActive());
    EXPECT_EQ(repeats, 3);
    EXPECT_FALSE(cancelledFired);
    EXPECT_GE(clock.elapsedMs(), 0);
    EXPECT_LE(qAbs(clock.now().secsTo(QDateTime::currentDateTime())), 5);
}
