#include "manual_answers.h"
#include "utils/start_detached.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QStringList g_log;
void record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

QCoro::Task<> failsAtOnce()
{
    throw std::runtime_error("refusé");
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

TEST(StartDetached, aFailureIsLoggedWithItsTagAndNeverEscapes)
{
    test::ManualAnswers<int> answers;
    bool done = false;
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(record);
    startDetached(failsAtOnce(), "[player]");
    startDetached(failsLater(&answers), "[PROFILE]");
    startDetached(succeeds(&done), "[player]");
    EXPECT_EQ(g_log.size(), 1);
    answers.fail(0, "délai dépassé");
    qInstallMessageHandler(previous);

    EXPECT_TRUE(done);
    EXPECT_EQ(
        g_log, (QStringList{"[player] tâche en échec : refusé", "[PROFILE] tâche en échec : délai dépassé"}));
}
