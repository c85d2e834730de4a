/*
 * Starts three tasks detached, one that throws at once, one that fails when its awaited answer
 * does and one that succeeds, and compares the captured log lines with the two failures, in the
 * order they happened.
 */
#include "log_capture.h"
#include "manual_answers.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QCoro::Task<> failsAtOnce()
{
    throw std::runtime_error("refusé");
    // Not reached, but it makes the function a coroutine: the throw then lands in the task instead
    // of leaving the call.
    co_return;
}

QCoro::Task<int> failsLater(test::ManualAnswers<int>* answers)
{
    co_return co_await answers->next();
}

QCoro::Task<> succeeds(bool* done)
{
    *done = true;
    co_return;
}

} // namespace

TEST(StartDetached, aFailureIsLoggedInItsCategoryAndNeverEscapes)
{
    test::ManualAnswers<int> answers;
    bool done = false;
    QStringList lines;
    {
        test::LogCapture log;
        startDetached(failsAtOnce(), lcPlayer());
        startDetached(failsLater(&answers), lcProgress());
        startDetached(succeeds(&done), lcPlayer());
        // The second task is still waiting for its answer, so only the first failure is logged.
        EXPECT_EQ(log.lines.size(), 1);
        answers.fail(0, "délai dépassé");
        lines = log.lines;
    }

    EXPECT_TRUE(done);
    EXPECT_EQ(lines,
        (QStringList{
            "[player] tâche en échec : refusé", "[player][progress] tâche en échec : délai dépassé"}));
}
