/*
 * Pins down how a container computes, caches, recomputes and drops provider values. A provider is
 * only a description; its value lives in the container, is computed on first use and records what
 * it watched during that computation. A change then travels along those records: what has a
 * listener recomputes before set() returns, the rest on its next read, and an equal result stops
 * the spread. Most tests count runs or collect events, because a right value alone would not show
 * a needless computation. Collection of auto-dispose values waits for the event loop, so tests
 * that look at it run the loop first.
 */
#include "state/providers.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Counter {
    int runs = 0;
};

// Lets auto-dispose collection (deferred to the event loop) happen.
void settleContainerLoop()
{
    // Two passes, so that a collection queued during the first one can run as well, such as that
    // of a provider whose only watcher has just been collected.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A family key. Equality compares both optionals, so no genre and an empty genre are different
// keys.
struct Query {
    std::optional<QString> genre;
    std::optional<QString> sort;
    bool operator==(const Query&) const = default;
};
// Includes whether a genre is present, so no genre ("" with false) and an empty one ("" with true)
// normally hash apart. The sort has no such flag: none and "" give the same hash there, and
// operator== keeps those keys separate.
size_t qHash(const Query& q, size_t seed)
{
    return qHashMulti(seed, q.genre.value_or(QString()), q.genre.has_value(), q.sort.value_or(QString()));
}

} // namespace

TEST(ProviderContainer, computesLazilyAndOnce)
{
    ProviderContainer c;
    Counter n;
    const auto p = Provider<int>("lazy", [&] {
        ++n.runs;
        return 42;
    });
    // Describing the provider neither computes it nor adds it to the container.
    EXPECT_EQ(n.runs, 0);
    EXPECT_FALSE(c.contains(p));
    EXPECT_EQ(c.read(p), 42);
    EXPECT_EQ(c.read(p), 42);
    EXPECT_EQ(n.runs, 1);
}

TEST(ProviderContainer, watchedRecomputesAtOnceOthersOnTheirNextRead)
{
    ProviderContainer c;
    Counter watchedRuns, unwatchedRuns, readerRuns;
    const auto source = StateProvider<int>("source", [] { return 1; });
    const auto watched = Provider<int>("watched", [&](Ref& ref) {
        ++watchedRuns.runs;
        return ref.watch(source) * 10;
    });
    const auto unwatched = Provider<int>("unwatched", [&](Ref& ref) {
        ++unwatchedRuns.runs;
        return ref.watch(source) + 1;
    });
    // Uses ref.read() where the other two use ref.watch(), so no dependency on the source is
    // recorded.
    const auto reader = Provider<int>("reader", [&](Ref& ref) {
        ++readerRuns.runs;
        return ref.read(source);
    });

    std::vector<std::pair<int, int>> seen;
    // Listening computes the value once, giving 10 and the first of the runs counted below, but
    // does not call the listener.
    auto sub = c.listen(watched, [&](int prev, int next) { seen.emplace_back(prev, next); });
    EXPECT_EQ(c.read(unwatched), 2);
    EXPECT_EQ(c.read(reader), 1);

    // step: set source → watched recomputed before set() returns, others untouched
    c.set(source, 2);
    EXPECT_EQ(watchedRuns.runs, 2);
    EXPECT_EQ(unwatchedRuns.runs, 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{10, 20}}));
    c.set(source, 3);
    EXPECT_EQ(unwatchedRuns.runs, 1);
    // Two changes went by without a read, 1 to 2 and 2 to 3, and cost one computation: 3 + 1 = 4.
    EXPECT_EQ(c.read(unwatched), 4); // on its next read, once
    EXPECT_EQ(unwatchedRuns.runs, 2);
    // Still the value cached from source 1, although the source is now 3.
    EXPECT_EQ(c.read(reader), 1); // read() does not subscribe
    EXPECT_EQ(readerRuns.runs, 1);

    // invalidate: the same rule
    c.invalidate(unwatched);
    c.invalidate(watched);
    // One run when the listener was added, one for each set() and one for the invalidation make 4.
    // The unwatched provider is only marked and runs again at the read below.
    EXPECT_EQ(watchedRuns.runs, 4);
    EXPECT_EQ(unwatchedRuns.runs, 2);
    c.read(unwatched);
    EXPECT_EQ(unwatchedRuns.runs, 3);
    // The two changes are 10 to 20 and 20 to 30. The invalidation computed 30 again, which the
    // listener is not told about.
    EXPECT_EQ(seen.size(), 2u); // recomputing to an equal value is no change
}

TEST(ProviderContainer, recordsDependenciesAnewAtEachComputation)
{
    ProviderContainer c;
    Counter runs;
    const auto token = StateProvider<std::optional<QString>>("token", [] { return std::nullopt; });
    const auto client = StateProvider<int>("client", [] { return 1; });
    // The client is watched only once the condition holds.
    const auto list = Provider<int>("list", [&](Ref& ref) {
        ++runs.runs;
        // Without a token the function returns before it reaches the client, so that computation
        // depends on the token alone.
        if (!ref.watch(token))
            return 0;
        return ref.watch(client) * 100;
    });
    // Keeps the list watched, so each relevant change recomputes it at once, and accounts for the
    // first run.
    auto sub = c.listen(list, [](int) {});

    struct Step {
        const char* what;
        std::function<void()> act;
        int value;
        int runs;
    };
    // `runs` is the running total. The client's first change is not seen, yet its value 2 is used
    // when the token arrives: 2 * 100 = 200. Once the token goes, the computation no longer
    // watches the client, so its last change adds no run and the total stays at 4.
    const std::vector<Step> timeline = {
        {"client changes while signed out", [&] { c.set(client, 2); }, 0, 1},
        {"token arrives", [&] { c.set(token, QString("t")); }, 200, 2},
        {"client changes while signed in", [&] { c.set(client, 3); }, 300, 3},
        {"token goes", [&] { c.set(token, std::nullopt); }, 0, 4},
        {"client changes again", [&] { c.set(client, 4); }, 0, 4},
    };
    for (const auto& step : timeline) {
        step.act();
        EXPECT_EQ(c.read(list), step.value) << step.what;
        EXPECT_EQ(runs.runs, step.runs) << step.what;
    }
}

TEST(ProviderContainer, listenDoesNotFireAtRegistrationAndOnlyOnChange)
{
    ProviderContainer c;
    const auto name = StateProvider<QString>("name", [] { return QString("a"); });
    QStringList calls;
    // Starts from "a". Of the four values set while it is active, two equal the current one and
    // are silent, which leaves a>b and b>c.
    auto sub = c.listen(name, [&](const QString& prev, const QString& next) { calls << prev + ">" + next; });
    EXPECT_TRUE(calls.isEmpty());
    c.set(name, QString("a")); // equal value
    c.set(name, QString("b"));
    c.set(name, QString("b"));
    c.set(name, QString("c"));
    EXPECT_EQ(calls, (QStringList{"a>b", "b>c"}));
    // Releasing the subscription ends the calls, so the change to "d" is not recorded.
    sub.reset();
    c.set(name, QString("d"));
    EXPECT_EQ(calls.size(), 2);
}

TEST(ProviderContainer, aNewObjectAlwaysCountsAsAChange)
{
    ProviderContainer c;
    const auto version = StateProvider<int>("version", [] { return 0; });
    const auto client = Provider<std::shared_ptr<QString>>("client", [&](Ref& ref) {
        // The value is not used; the call only makes the client depend on the version.
        ref.watch(version);
        return std::make_shared<QString>("same content");
    });
    int changes = 0;
    // Shared pointers compare by address, so a new object is a change even with the same content.
    // Both the invalidation and the new version build one, which gives 2.
    auto sub = c.listen(client, [&](const auto&, const auto&) { ++changes; });
    c.invalidate(client);
    c.set(version, 1);
    EXPECT_EQ(changes, 2);
}

TEST(ProviderContainer, aValueThatDoesNotChangeStopsThePropagation)
{
    ProviderContainer c;
    Counter parityRuns, labelRuns;
    const auto number = StateProvider<int>("number", [] { return 1; });
    const auto parity = Provider<bool>("parity", [&](Ref& ref) {
        ++parityRuns.runs;
        return ref.watch(number) % 2 == 0;
    });
    const auto label = Provider<QString>("label", [&](Ref& ref) {
        ++labelRuns.runs;
        return ref.watch(parity) ? QString("pair") : QString("impair");
    });
    auto sub = c.listen(label, [](const QString&) {});
    // 1 and 3 are both odd: the parity runs again but stays false, so the label is not recomputed.
    // Setting 4 turns it to true and the label runs a second time.
    c.set(number, 3);
    EXPECT_EQ(parityRuns.runs, 2);
    EXPECT_EQ(labelRuns.runs, 1);
    c.set(number, 4);
    EXPECT_EQ(labelRuns.runs, 2);
    EXPECT_EQ(c.read(label), "pair");
}

TEST(ProviderContainer, aDiamondIsSeenConsistentOncePerChange)
{
    ProviderContainer c;
    const auto a = StateProvider<int>("a", [] { return 1; });
    const auto b = Provider<int>("b", [&](Ref& ref) { return ref.watch(a) + 1; });
    const auto d = Provider<int>("d", [&](Ref& ref) { return ref.watch(a) * 10; });
    const auto sum = Provider<QString>(
        "sum", [&](Ref& ref) { return QString("%1/%2").arg(ref.watch(b)).arg(ref.watch(d)); });
    QStringList seen;
    // With a at 2 the two branches give 3 and 20. The listener must get "3/20" in one call,
    // without a mixed step such as "3/10" where only one branch has caught up.
    auto sub = c.listen(sum, [&](const QString& next) { seen << next; });
    c.set(a, 2);
    c.set(a, 3);
    EXPECT_EQ(seen, (QStringList{"3/20", "4/30"}));
}

TEST(ProviderContainer, invalidatedStateHolderStartsAgainFromItsInitialValue)
{
    ProviderContainer c;
    const auto search = StateProvider<QString>("search", [] { return QString(); });
    c.set(search, QString("dune"));
    // Applies a function to the current value, here making "dune 2" from "dune".
    c.update(search, [](QString s) { return s + " 2"; });
    EXPECT_EQ(c.read(search), "dune 2");
    // The state holder forgets what was set and runs its initial function again, so it does not
    // return to "dune" or to any other earlier value.
    c.invalidate(search);
    EXPECT_EQ(c.read(search), "");
}

TEST(ProviderContainer, familyKeysComparedByValueShareOneComputation)
{
    ProviderContainer c;
    QStringList computed;
    const auto family = ProviderFamily<QString, Query>("library", [&](Ref&, Query q) {
        // Writes "-" for a missing part, so "-|-" and "|-" in the list tell no genre from an empty
        // one.
        computed << q.genre.value_or("-") + "|" + q.sort.value_or("-");
        return q.genre.value_or("all");
    });
    struct Case {
        Query key;
        QString value;
    };
    // Six reads over four distinct keys. The second and the last find an equal key already
    // computed, so four computations are expected, in the order of first use.
    const std::vector<Case> cases = {
        {{QString("Drame"), QString("recent")}, "Drame"},
        {{QString("Drame"), QString("recent")}, "Drame"}, // equal key: no new computation
        {{QString("Drame"), QString("rating")}, "Drame"}, // only the sort differs
        {{std::nullopt, std::nullopt}, "all"},
        {{QString(""), std::nullopt}, ""}, // empty text is not none
        {{std::nullopt, std::nullopt}, "all"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.read(family(k.key)), k.value);
    EXPECT_EQ(computed, (QStringList{"Drame|recent", "Drame|rating", "-|-", "|-"}));
}

TEST(ProviderContainer, invalidatingAFamilyInvalidatesEveryLiveKey)
{
    ProviderContainer c;
    QStringList computed;
    const auto family = ProviderFamily<int, QString>("recent", [&](Ref&, QString id) {
        computed << id;
        return int(id.size());
    });
    const auto other = Provider<int>("other", [&](Ref&) {
        computed << "other";
        return 0;
    });
    auto subA = c.listen(family("a"), [](int) {});
    auto subB = c.listen(family("bb"), [](int) {});
    c.read(family("ccc")); // alive, unwatched
    c.read(other);
    // Forgets the first computations, so the list shows only what the invalidation causes.
    computed.clear();
    c.invalidate(family);
    // The two keys with a listener recompute at once. "ccc" is alive but unwatched, so it waits
    // for its next read below, and the provider outside the family keeps its value.
    EXPECT_EQ(computed, (QStringList{"a", "bb"}));
    c.read(family("ccc"));
    c.read(other);
    EXPECT_EQ(computed, (QStringList{"a", "bb", "ccc"}));
}

TEST(ProviderContainer, autoDisposeDropsTheValueWhenTheLastWatcherLeaves)
{
    Counter runs;
    QStringList events;
    ProviderContainer c; // after what its on-dispose callbacks use
    const auto upstream = StateProvider<int>("upstream", [] { return 5; });
    const auto screen = Provider<int>(
        "screen",
        [&](Ref& ref) {
            // Numbers each computation. The callback keeps its own copy, so the event says which
            // computation was disposed, not how many have run by then.
            const int n = ++runs.runs;
            ref.onDispose([&events, n] { events << QString("disposed %1").arg(n); });
            return ref.watch(upstream);
        },
        Lifetime::AutoDispose);

    auto first = c.listen(screen, [](int) {});
    auto second = c.listen(screen, [](int) {});
    // One of the two listeners leaves, which must not be enough for the value to be dropped.
    first.reset();
    settleContainerLoop();
    EXPECT_TRUE(c.contains(screen)) << "one watcher is left";
    second.reset();
    EXPECT_TRUE(c.contains(screen)) << "dropped on the event loop, not during the step";
    settleContainerLoop();
    EXPECT_FALSE(c.contains(screen));
    EXPECT_EQ(events, QStringList{"disposed 1"});
    EXPECT_TRUE(c.contains(upstream)) << "kept providers stay";

    // Watched again: computed anew.
    auto third = c.listen(screen, [](int) {});
    EXPECT_EQ(runs.runs, 2);
    // A watcher replaced within one step keeps it alive.
    third.reset();
    auto fourth = c.listen(screen, [](int) {});
    settleContainerLoop();
    EXPECT_TRUE(c.contains(screen));
    EXPECT_EQ(runs.runs, 2);
}

TEST(ProviderContainer, autoDisposeValueStaysWhileAnotherProviderWatchesIt)
{
    ProviderContainer c;
    const auto inner = Provider<int>(
        "inner", [](Ref&) { return 1; }, Lifetime::AutoDispose);
    const auto outer = Provider<int>(
        "outer", [&](Ref& ref) { return ref.watch(inner) + 1; }, Lifetime::AutoDispose);
    // Read but never watched, so it is computed, returned and then collected on the event loop.
    const auto readOnce = Provider<int>(
        "readOnce", [](Ref&) { return 7; }, Lifetime::AutoDispose);
    auto sub = c.listen(outer, [](int) {});
    EXPECT_EQ(c.read(readOnce), 7);
    settleContainerLoop();
    // Has no listener of its own; the outer provider's dependency keeps it alive.
    EXPECT_TRUE(c.contains(inner));
    EXPECT_FALSE(c.contains(readOnce)) << "read without a watcher";
    // Ends the chain at its top: with the listener gone the outer provider is collected, and the
    // inner one then loses its only watcher and follows.
    sub.reset();
    settleContainerLoop();
    EXPECT_FALSE(c.contains(outer));
    EXPECT_FALSE(c.contains(inner));
}

TEST(ProviderContainer, onDisposeRunsWhenAComputationIsReplaced)
{
    // Declared before the container, so it is still alive if the container's destruction runs the
    // last on-dispose callback.
    QStringList events;
    ProviderContainer c;
    const auto n = StateProvider<int>("n", [] { return 1; });
    const auto p = Provider<int>("p", [&](Ref& ref) {
        const int v = ref.watch(n);
        events << QString("run %1").arg(v);
        ref.onDispose([&events, v] { events << QString("dispose %1").arg(v); });
        return v;
    });
    auto sub = c.listen(p, [](int) {});
    c.set(n, 2);
    // The old computation is disposed before the new one starts, so a resource released in the
    // callback is free again when the function runs.
    EXPECT_EQ(events, (QStringList{"run 1", "dispose 1", "run 2"}));
}

TEST(ProviderContainer, refListenFollowsItsComputation)
{
    ProviderContainer c;
    QStringList seen;
    const auto message = StateProvider<QString>("message", [] { return QString(); });
    const auto mode = StateProvider<int>("mode", [] { return 1; });
    const auto host = Provider<int>("host", [&](Ref& ref) {
        const int m = ref.watch(mode);
        // This listener belongs to the current computation of the host and carries that
        // computation's mode. A change of message calls it but does not recompute the host, which
        // watches only the mode.
        ref.listen(message, [&seen, m](const QString& prev, const QString& next) {
            seen << QString("%1:%2>%3").arg(m).arg(prev, next);
        });
        return m;
    });
    auto sub = c.listen(host, [](int) {});
    c.set(message, QString("x"));
    c.set(mode, 2); // the first computation's listener goes with it
    c.set(message, QString("y"));
    // After the switch to mode 2 the change from x to y is reported once, with prefix 2. A first
    // listener still in place would have added "1:x>y".
    EXPECT_EQ(seen, (QStringList{"1:>x", "2:x>y"}));
}

namespace {

// Its state starts from build(), which gives 10, and the methods change it through setState(),
// which also informs the listeners. reset() sets 0, not the 10 it started from, unlike an
// invalidation of a state holder.
class CounterNotifier : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }
    void reset() { setState(0); }

protected:
    int build(Ref&) override { return 10; }
};

// Can be shared by tests at namespace scope because the state is held by each container, not by
// this description.
const auto counterProvider = NotifierProvider<CounterNotifier>("counter");

} // namespace

TEST(ProviderContainer, notifierHoldsStateAndMethods)
{
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(counterProvider, [&](int next) { seen.push_back(next); });
    auto counter = c.notifier(counterProvider);
    counter->increment();
    counter->increment();
    EXPECT_EQ(c.read(counterProvider), 12);
    EXPECT_EQ(c.notifier(counterProvider), counter) << "one notifier per container";
    counter->reset();
    // From 10 the two increments give 11 and 12, and reset() gives 0. The starting value is not
    // reported.
    EXPECT_EQ(seen, (std::vector<int>{11, 12, 0}));
}

TEST(ProviderContainer, overridesReplaceAComputationBeforeItsFirstUse)
{
    ProviderContainer c;
    const auto storage = Provider<QString>("storage", [] { return QString("system"); });
    const auto user = Provider<QString>("user", [&](Ref& ref) { return "uses " + ref.watch(storage); });
    const auto detail =
        ProviderFamily<QString, QString>("detail", [](Ref&, QString id) { return "real " + id; });
    // The dependent provider is not touched: it still watches the same storage provider and
    // receives the replacement's value.
    c.overrideWith(storage, Provider<QString>("storage", [] { return QString("memory"); }));
    c.overrideWith(
        detail, ProviderFamily<QString, QString>("detail", [](Ref&, QString id) { return "fake " + id; }));
    EXPECT_EQ(c.read(user), "uses memory");
    EXPECT_EQ(c.read(detail("7")), "fake 7");
    // The storage has been computed by now, through the read of its user. Replacing it at this
    // point is refused with an exception, so overrides belong before the first read.
    EXPECT_THROW(c.overrideWith(storage, storage), std::logic_error);
}

TEST(ProviderContainer, aFailingComputationIsRethrownToItsReaders)
{
    ProviderContainer c;
    const auto broken = Provider<int>("broken", [](Ref&) -> int { throw std::runtime_error("boom"); });
    const auto user = Provider<int>("user", [&](Ref& ref) { return ref.watch(broken) + 1; });
    EXPECT_THROW(c.read(user), std::runtime_error);

    // An empty function filled in below, because each half of the cycle needs the other and one
    // has to be defined first. It must be set before the first read.
    std::function<int(Ref&)> second;
    const auto loopA = Provider<int>("loopA", [&](Ref& ref) { return second(ref); });
    const auto loopB = Provider<int>("loopB", [&](Ref& ref) { return ref.watch(loopA); });
    second = [&](Ref& ref) { return ref.watch(loopB); };
    // The path runs from loopA to loopB and back to loopA, which is still being computed. This is
    // reported as a logic_error and does not recurse without end.
    EXPECT_THROW(c.read(loopA), std::logic_error);
}

// The source goes from 1 to an exception and back to 1. Comparing the new 1 only with the last
// good value would find no change and leave the dependents on their error, so leaving a failure
// has to count as a change.
TEST(ProviderContainer, aRecoveryToTheValueBeforeTheFailureReachesEveryDependent)
{
    ProviderContainer c;
    const auto failing = StateProvider<bool>("failing", [] { return false; });
    const auto source = Provider<int>("source", [&](Ref& ref) {
        if (ref.watch(failing))
            throw std::runtime_error("boom");
        return 1;
    });
    const auto watched = Provider<int>("watched", [&](Ref& ref) { return ref.watch(source) + 1; });
    const auto chained = Provider<int>("chained", [&](Ref& ref) { return ref.watch(watched) * 10; });
    const auto unwatched = Provider<int>("unwatched", [&](Ref& ref) { return ref.watch(source) + 2; });
    // Watches the end of the chain, which keeps the provider in the middle watched too. The other
    // dependent has no listener and covers the path where the recomputation waits for a read.
    auto subscription = c.listen(chained, [](int) {});
    EXPECT_EQ(c.read(unwatched), 3);

    c.set(failing, true);
    // The error passes through the middle provider, so a reader two steps away gets the original
    // exception type.
    EXPECT_THROW(c.read(chained), std::runtime_error);
    EXPECT_THROW(c.read(unwatched), std::runtime_error);

    c.set(failing, false);
    // Back to the values from before the failure: 1 + 1 = 2, 2 * 10 = 20 and, for the unwatched
    // one, 1 + 2 = 3.
    EXPECT_EQ(c.read(watched), 2);
    EXPECT_EQ(c.read(chained), 20);
    EXPECT_EQ(c.read(unwatched), 3);
}
