/*
 * Runs asynchronous providers in a real container while the test decides when, and in which order,
 * their computations are answered. A provider body suspends on a queue of manual answers or on a
 * held key store, the test then settles an entry, and describe() turns the resulting value into a
 * short text to compare. Providers declared at file level reach the objects of the running test
 * through global pointers, so these must be set before a container first computes such a provider.
 */
#include "fake_clock.h"
#include "manual_answers.h"
#include "memory_key_store.h"
#include "state/providers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

test::ManualAnswers<int>* g_answers = nullptr;
// Incremented after a suspension, where a lambda capture could already be gone, hence a global.
// SetUp puts it back to zero.
int g_steps = 0;

// The kind comes first, then the kept data, the error text and the refreshing mark, each added on
// its own: a retry after a failure that kept the value 2 reads "error 2 boom refreshing".
QString describe(const AsyncValue<int>& v)
{
    QString s = v.kind() == AsyncValue<int>::Kind::Loading ? "loading"
        : v.kind() == AsyncValue<int>::Kind::Data          ? "data"
                                                           : "error";
    if (v.hasData())
        s += QString(" %1").arg(v.data());
    if (v.hasError()) {
        try {
            // An exception_ptr gives no access to its message, so it is thrown again to reach
            // what().
            std::rethrow_exception(v.error());
        } catch (const std::exception& e) {
            s += QString(" ") + e.what();
        }
    }
    if (v.isRefreshing())
        s += " refreshing";
    return s;
}

// QCoro::waitFor never returns from a task that throws: catch inside.
QCoro::Task<QString> failureOf(QCoro::Task<int> task)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        co_return QString(e.what());
    }
    // A task that does not fail yields an empty text, which differs from the message a test
    // expects.
    co_return QString();
}

// Call this after the last watcher or awaited future has gone, before checking that an
// auto-dispose provider has left the container.
void settleEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

const auto sourceProvider = StateProvider<int>("source", [] { return 1; });

const auto answerProvider = FutureProvider<int>("answer", [](Ref ref) -> QCoro::Task<int> {
    // Watched before the suspension, so a change of the source discards the computation even while
    // its answer is pending. The label records the value it started with.
    const int source = ref.watch(sourceProvider);
    co_return co_await g_answers->next(QString("source %1").arg(source));
});

class AsyncProviders : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_answers = &answers;
        g_steps = 0;
    }
    void TearDown() override { g_answers = nullptr; }

    test::ManualAnswers<int> answers;
};

} // namespace

TEST_F(AsyncProviders, refreshKeepsDataDependencyChangeShowsLoadingFailureKeepsData)
{
    ProviderContainer c;
    QStringList seen;
    auto sub = c.listen(answerProvider, [&](const AsyncValue<int>& v) { seen << describe(v); });

    struct Step {
        const char* what;
        std::function<void()> act;
        QString state;
        // Requests still unanswered once the step has run.
        int pending;
    };
    const std::vector<Step> timeline = {
        {"first load", [] {}, "loading", 1},
        {"answer", [&] { answers.resolve(0, 1); }, "data 1", 0},
        {"own refresh", [&] { c.invalidate(answerProvider); }, "data 1 refreshing", 1},
        {"refreshed", [&] { answers.resolve(0, 2); }, "data 2", 0},
        {"dependency change", [&] { c.set(sourceProvider, 5); }, "loading 2", 1},
        {"failure", [&] { answers.fail(0, "boom"); }, "error 2 boom", 0},
        {"retry", [&] { c.invalidate(answerProvider); }, "error 2 boom refreshing", 1},
        {"recovered", [&] { answers.resolve(0, 3); }, "data 3", 0},
    };
    for (const auto& step : timeline) {
        // Answered requests leave the queue, so index 0 in these steps is the one request in
        // flight.
        step.act();
        EXPECT_EQ(describe(c.read(answerProvider)), step.state) << step.what;
        EXPECT_EQ(answers.pending(), step.pending) << step.what;
    }
    // The initial loading state is missing because the listener hears changes, not the state it
    // starts from.
    EXPECT_EQ(seen,
        (QStringList{"data 1", "data 1 refreshing", "data 2", "loading 2", "error 2 boom",
            "error 2 boom refreshing", "data 3"}));
    // First load, own refresh, dependency change and retry make four requests.
    EXPECT_EQ(answers.asked(), 4);
}

TEST_F(AsyncProviders, aDiscardedComputationsLateAnswerIsDropped)
{
    ProviderContainer c;
    auto sub = c.listen(answerProvider, [](const AsyncValue<int>&) {});
    c.set(sourceProvider, 2); // the first computation is discarded while in flight
    // Both requests are still queued: index 0 belongs to the discarded computation, index 1 to the
    // current one.
    ASSERT_EQ(answers.labels(), (QStringList{"source 1", "source 2"}));
    answers.resolve(1, 20);
    EXPECT_EQ(describe(c.read(answerProvider)), "data 20");
    answers.resolve(0, 10); // late
    EXPECT_EQ(describe(c.read(answerProvider)), "data 20");

    c.invalidate(answerProvider);
    c.invalidate(answerProvider);
    answers.resolve(0, 30); // the older of the two refreshes
    EXPECT_EQ(describe(c.read(answerProvider)), "data 20 refreshing");
    // The answer 30 took its entry out of the queue, so index 0 is now the newer refresh.
    answers.resolve(0, 40);
    EXPECT_EQ(describe(c.read(answerProvider)), "data 40");
}

TEST_F(AsyncProviders, aPendingFutureCanBeAwaited)
{
    ProviderContainer c;
    auto first = c.future(answerProvider);
    EXPECT_FALSE(first.isReady());
    answers.resolve(0, 7);
    ASSERT_TRUE(first.isReady());
    EXPECT_EQ(QCoro::waitFor(first), 7);

    // Settled: answers at once.
    auto settled = c.future(answerProvider);
    EXPECT_TRUE(settled.isReady());

    // Waiting follows the newest computation, and a failure is thrown.
    c.invalidate(answerProvider);
    auto waiting = c.future(answerProvider);
    // Queues a second request behind the refresh. Index 0 is therefore the discarded one first,
    // and the newest one after that has been answered.
    c.set(sourceProvider, 3);
    answers.resolve(0, 8); // discarded
    EXPECT_FALSE(waiting.isReady());
    answers.fail(0, "indisponible");
    ASSERT_TRUE(waiting.isReady());
    EXPECT_EQ(QCoro::waitFor(failureOf(std::move(waiting))), "indisponible");
}

TEST_F(AsyncProviders, aComputationThatNeedsNoWaitNeverShowsLoading)
{
    ProviderContainer c;
    const auto immediate = FutureProvider<int>(
        "immediate", [](Ref ref) -> QCoro::Task<int> { co_return ref.watch(sourceProvider) * 2; });
    QStringList seen;
    auto sub = c.listen(immediate, [&](const AsyncValue<int>& v) { seen << describe(v); });
    EXPECT_EQ(describe(c.read(immediate)), "data 2");
    c.set(sourceProvider, 4);
    c.invalidate(immediate);
    // The initial "data 2" is not reported, the source value 4 gives 8, and the invalidation that
    // ends at 8 again adds no entry.
    EXPECT_EQ(seen, QStringList{"data 8"});
}

TEST_F(AsyncProviders, watchingAFutureFollowsItsComputationsNotItsCompletion)
{
    ProviderContainer c;
    int runs = 0;
    const auto list = FutureProvider<int>(
        "list", [](Ref) -> QCoro::Task<int> { co_return co_await g_answers->next("list"); });
    const auto derived = FutureProvider<int>("derived", [&runs, &list](Ref ref) -> QCoro::Task<int> {
        ++runs; // captures are used before the first suspension only
        const int n = co_await ref.watchFuture(list);
        co_return n * 100;
    });
    auto sub = c.listen(derived, [](const AsyncValue<int>&) {});
    answers.resolve(0, 1);
    EXPECT_EQ(describe(c.read(derived)), "data 100");
    EXPECT_EQ(runs, 1) << "the list's completion alone recomputes nothing";

    c.invalidate(list);
    // The count has risen before anything is read: invalidating the list starts a new future, and
    // that alone reruns the watcher.
    EXPECT_EQ(runs, 2);
    // A rerun caused by a dependency shows loading but keeps the earlier 1 * 100.
    EXPECT_EQ(describe(c.read(derived)), "loading 100");
    answers.resolve(0, 2);
    EXPECT_EQ(describe(c.read(derived)), "data 200");
    EXPECT_EQ(runs, 2);
}

TEST_F(AsyncProviders, aDiscardedComputationEndsAtItsNextUseOfRef)
{
    ProviderContainer c;
    const auto steps = FutureProvider<int>("steps", [](Ref ref) -> QCoro::Task<int> {
        const int v = co_await g_answers->next();
        ref.read(sourceProvider); // throws for a discarded computation
        ++g_steps;
        co_return v;
    });
    auto sub = c.listen(steps, [](const AsyncValue<int>&) {});
    c.invalidate(steps);
    answers.resolve(0, 1);
    answers.resolve(0, 2);
    // The first computation gets its answer 1 but throws at ref.read, so the second alone reaches
    // the increment.
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(describe(c.read(steps)), "data 2");
}

TEST_F(AsyncProviders, autoDisposedWhileInFlightDropsTheAnswerAndStartsAfreshWhenWatchedAgain)
{
    ProviderContainer c;
    const auto detail = FutureProviderFamily<int, QString>(
        "detail", [](Ref, QString id) -> QCoro::Task<int> { co_return co_await g_answers->next(id); },
        Lifetime::AutoDispose);
    auto sub = c.listen(detail("42"), [](const AsyncValue<int>&) {});
    sub.reset();
    settleEventLoop();
    EXPECT_FALSE(c.contains(detail("42")));
    answers.resolve(0, 1); // dropped
    EXPECT_FALSE(c.contains(detail("42")));

    auto again = c.listen(detail("42"), [](const AsyncValue<int>&) {});
    EXPECT_EQ(describe(c.read(detail("42"))), "loading");
    // The new watcher made a second request; the answer to the first was not kept for it.
    EXPECT_EQ(answers.asked(), 2);
    // An awaited future keeps its provider alive until it has answered.
    again.reset();
    auto awaited = c.future(detail("42"));
    settleEventLoop();
    EXPECT_TRUE(c.contains(detail("42")));
    answers.resolve(0, 5);
    EXPECT_EQ(QCoro::waitFor(awaited), 5);
    settleEventLoop();
    EXPECT_FALSE(c.contains(detail("42")));
}

namespace {

int g_loads = 0;

// Reloads itself a minute after each computation, while watched.
const auto pageProvider = FutureProvider<int>(
    "page",
    [](Ref ref) -> QCoro::Task<int> {
        // The body returns at once, so the handle is shared with the dispose callback, which
        // cancels the timer when this computation is replaced or its provider disposed.
        auto timer = std::make_shared<platform::TimerHandle>(
            platform::Clock::instance().startTimer(60'000, false, [ref] { ref.invalidateSelf(); }));
        ref.onDispose([timer] { timer->cancel(); });
        co_return ++g_loads;
    },
    Lifetime::AutoDispose);

} // namespace

TEST_F(AsyncProviders, aTimerOfAComputationGoesWithIt)
{
    // Declared before the container, so it is in place when the provider starts its timer and
    // outlives whatever the container still has to cancel.
    test::FakeClock clock;
    g_loads = 0;
    ProviderContainer c;
    auto sub = c.listen(pageProvider, [](const AsyncValue<int>&) {});
    clock.advance(3 * 60'000);
    // One load at the start and one for each of the three minutes. Every reload starts the next
    // timer while the clock is still advancing.
    EXPECT_EQ(g_loads, 4);
    EXPECT_EQ(clock.activeTimers(), 1);
    sub.reset();
    settleEventLoop();
    EXPECT_EQ(clock.activeTimers(), 0);
    clock.advance(5 * 60'000);
    EXPECT_EQ(g_loads, 4);
}

namespace {

test::MemoryKeyStore* g_store = nullptr;

class TokenNotifier : public AsyncNotifier<std::optional<QString>> {
public:
    QCoro::Task<void> setToken(QString token)
    {
        // Keeps the notifier alive while the write is suspended, since setData is called on it
        // afterwards.
        const auto self = shared_from_this();
        // The state changes after the write has finished, so watchers do not see a token that is
        // not stored yet.
        co_await g_store->write("token", token);
        setData(token);
    }
    void forget() { setData(std::nullopt); }

protected:
    QCoro::Task<std::optional<QString>> build(Ref) override { co_return co_await g_store->read("token"); }
};

const auto tokenProvider = AsyncNotifierProvider<TokenNotifier>("token");

QString describe(const AsyncValue<std::optional<QString>>& v)
{
    // Tested before the data, so a reload that still holds the old token also reads "loading".
    if (v.isLoading())
        return "loading";
    return v.hasData() ? v.data().value_or("none") : "error";
}

} // namespace

TEST_F(AsyncProviders, asyncNotifierLoadsThenItsMethodsSetTheState)
{
    test::MemoryKeyStore store;
    g_store = &store;
    store.entries["token"] = "t0";
    // Reads now stay pending until release(), which makes the loading state observable.
    store.hold();
    ProviderContainer c;
    QStringList seen;
    auto sub = c.listen(tokenProvider, [&](const auto& v) { seen << describe(v); });
    EXPECT_EQ(describe(c.read(tokenProvider)), "loading");
    auto restored = c.future(tokenProvider);
    store.release();
    EXPECT_EQ(QCoro::waitFor(restored), std::optional<QString>("t0"));

    QCoro::waitFor(c.notifier(tokenProvider)->setToken("t1"));
    EXPECT_EQ(store.entries["token"], "t1");

    // A state set while a reload is in flight wins over the reload's answer.
    store.hold();
    c.invalidate(tokenProvider);
    c.notifier(tokenProvider)->forget();
    store.release();
    EXPECT_EQ(describe(c.read(tokenProvider)), "none");
    EXPECT_EQ(seen, (QStringList{"t0", "t1", "loading", "none"}));

    // A store that cannot be read counts as an absent key.
    store.failReads = true;
    store.operations.clear();
    c.invalidate(tokenProvider);
    EXPECT_EQ(describe(c.read(tokenProvider)), "none");
    // The state was "none" before as well, so the recorded read is what shows that the store was
    // asked again.
    EXPECT_EQ(store.operations, QStringList{"read:token"});
    g_store = nullptr;
}
