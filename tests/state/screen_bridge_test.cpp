// The bridge from providers to QML: the list model's diff by id, the status of
// lists and values, the newest-request rule and the life of a state's
// subscriptions.
#include "api/http/http_error.h"
#include "models/media_models_lists.h"
#include "state/latest_request.h"
#include "state/navigation.h"
#include "state/record_list_model.h"
#include "state/screen_state.h"
#include "state/value_holder.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The name is built from the id, so two calls with the same id and count give records with the
// same contents. Fields not set here, such as coverUrl, keep their defaults, and the role test
// below relies on that.
LibrarySummary library(const QString& id, qint64 count = 1)
{
    LibrarySummary l;
    l.id = id;
    l.name = QStringLiteral("Bibliothèque ") + id;
    l.itemCount = count;
    return l;
}

// "a,b" gives two records with a count of 1 each. Empty parts are skipped, so an empty text gives
// an empty list, while a repeated id as in "a,a" gives two records.
QList<LibrarySummary> libraries(const QString& ids)
{
    QList<LibrarySummary> list;
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append(library(id));
    return list;
}

// Every structural signal of the model, in order, as short texts.
class ModelLog : public QObject {
public:
    // Recording starts here, so a test builds the log after filling the model and sees only the
    // later signals. The log is the context object of each connection, so the connections end with
    // it. The dataChanged lambda also reads the model it was given.
    explicit ModelLog(RecordListModel& model)
    {
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { lines << "reset"; });
        connect(
            &model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("insert %1-%2").arg(first).arg(last);
            });
        connect(
            &model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("remove %1-%2").arg(first).arg(last);
            });
        // Qt gives the target as the row before which the moved row lands, counted before the
        // move. Taking the third row to the front therefore reads "move 2>0". Only the first moved
        // row is written.
        connect(&model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                lines << QStringLiteral("move %1>%2").arg(first).arg(to);
            });
        // Role numbers mean little in a failed expectation, so they are turned into their QML
        // names, in the order the model sent them. A change of one field on the second row reads
        // "change 1 itemCount,record". Only the first row of the range is written.
        connect(&model, &QAbstractItemModel::dataChanged, this,
            [this, &model](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                QStringList names;
                for (int role : roles)
                    names << QString::fromUtf8(model.roleNames().value(role));
                lines << QStringLiteral("change %1 %2").arg(from.row()).arg(names.join(QLatin1Char(',')));
            });
    }
    QStringList lines;
};

// Reads the records through data() and RecordRole, so the ids come through the QVariant that a
// view gets. A variant of another type would give a default record, and its id would not match.
QStringList bridgeIdsOf(const RecordListModel& model)
{
    QStringList ids;
    for (int i = 0; i < model.count(); ++i)
        ids << model.data(model.index(i), RecordListModel::RecordRole).value<LibrarySummary>().id;
    return ids;
}

// One step from a first list to a second, with the exact texts ModelLog must hold afterwards.
// Order counts: the same signals in another order fail the case.
struct DiffCase {
    const char* name;
    QList<LibrarySummary> before;
    QList<LibrarySummary> after;
    QStringList signalsSeen;
};

TEST(RecordListModel, KeepsRowsInStepByIdWithoutAReset)
{
    // Same ids as the first list, but b's count goes from 1 to 4. The diff must report that as a
    // change of row 1, not as a removal and an insertion.
    QList<LibrarySummary> changed = libraries("a,b");
    changed[1].itemCount = 4;
    // Rows in a signal count from the list as it stands at that moment. In "everything at once",
    // a,b,c loses b at row 1 and becomes a,c. Then c moves from 1 to 0, giving c,a, and x goes in
    // at row 1, giving c,x,a. Neighbours that leave together, like b and c in a,b,c,d, share one
    // signal, "remove 1-2". A second record with the same id gets a row of its own.
    const QList<DiffCase> cases = {
        {"insert at front", libraries("a,b"), libraries("x,a,b"), {"insert 0-0"}},
        {"remove in the middle", libraries("a,b,c,d"), libraries("a,d"), {"remove 1-2"}},
        {"move", libraries("a,b,c"), libraries("c,a,b"), {"move 2>0"}},
        {"one field changes", libraries("a,b"), changed, {"change 1 itemCount,record"}},
        {"the same list again", libraries("a,b,c"), libraries("a,b,c"), {}},
        {"everything at once", libraries("a,b,c"), libraries("c,x,a"),
            {"remove 1-1", "move 1>0", "insert 1-1"}},
        {"repeated ids stay apart", libraries("a"), libraries("a,a"), {"insert 1-1"}},
    };
    for (const DiffCase& c : cases) {
        ListModelOf<LibrarySummary> model([](const LibrarySummary& l) { return l.id; });
        // Qt's own checks of every signal and every count against the rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRecords(c.before);
        // Built between the two calls, so the signals of the first fill stay out of the expected
        // texts.
        ModelLog log(model);
        model.setRecords(c.after);
        EXPECT_EQ(log.lines, c.signalsSeen) << c.name;
        QStringList expected;
        for (const auto& l : c.after)
            expected << l.id;
        EXPECT_EQ(bridgeIdsOf(model), expected) << c.name;
        // Compares a whole record, not just its id. In "one field changes" the last row must carry
        // the count 4, which the id list alone would not show. No case ends with an empty list,
        // since last() needs a record.
        EXPECT_EQ(model.at(model.count() - 1), c.after.last()) << c.name;
    }
}

TEST(RecordListModel, RolesAreTheRecordsProperties)
{
    ListModelOf<LibrarySummary> model([](const LibrarySummary& l) { return l.id; });
    model.setRecords({library("a", 7)});
    const QHash<int, QByteArray> roles = model.roleNames();
    // Looks a role number up by its name. The -1 for an unknown name matters: without it QHash
    // would answer 0, which is Qt::DisplayRole, a real role.
    const auto role = [&](const QByteArray& name) { return roles.key(name, -1); };
    EXPECT_EQ(model.data(model.index(0), role("name")).toString(), "Bibliothèque a");
    EXPECT_EQ(model.data(model.index(0), role("itemCount")).toLongLong(), 7);
    EXPECT_TRUE(model.data(model.index(0), role("coverUrl")).isNull());
    EXPECT_EQ(model.get(0).value<LibrarySummary>().id, "a");
}

TEST(RecordListModel, StatusFollowsTheProviderValueAndRowsSurviveRefreshesAndFailures)
{
    using Value = AsyncValue<QList<LibrarySummary>>;
    ListModelOf<LibrarySummary> model([](const LibrarySummary& l) { return l.id; });
    const auto failure = std::make_exception_ptr(
        http::HttpException(http::HttpErrorKind::connectionError, "GET", QStringLiteral("/api/libraries")));

    // Waiting for a first answer is not the same as having an empty list: empty() turns true only
    // once data without rows has arrived.
    model.show(Value::loading());
    EXPECT_TRUE(model.loading());
    EXPECT_FALSE(model.empty());

    model.show(Value::data({}));
    EXPECT_FALSE(model.loading());
    EXPECT_TRUE(model.empty());

    model.show(Value::data(libraries("a,b")));
    EXPECT_FALSE(model.empty());
    // One log covers both the refresh and the failure below. Both bring the same rows a,b, so only
    // the status may change and no row signal may be sent.
    ModelLog log(model);
    model.show(Value::data(libraries("a,b")).refreshing());
    EXPECT_FALSE(model.loading()); // the rows stay shown, no spinner
    EXPECT_EQ(model.count(), 2);

    // The error carries the last good rows with it, which is how the model can be failed and still
    // count 2.
    model.show(Value::error(failure, libraries("a,b")));
    EXPECT_TRUE(model.failed());
    EXPECT_FALSE(model.errorText().isEmpty());
    EXPECT_EQ(model.count(), 2);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();

    model.show(Value::data(libraries("a,b")));
    EXPECT_FALSE(model.failed());
    EXPECT_TRUE(model.errorText().isEmpty());
}

TEST(ValueHolder, ShowsAValueANoneAndAFailure)
{
    ValueHolderOf<std::optional<QString>> holder;
    holder.show(std::optional<QString>(QStringLiteral("Léa")));
    EXPECT_EQ(holder.value().toString(), "Léa");
    EXPECT_FALSE(holder.empty());
    // An optional without a value is an answer too: QML sees null and the holder counts as empty.
    holder.show(std::optional<QString>());
    EXPECT_TRUE(holder.value().isNull());
    EXPECT_TRUE(holder.empty());

    ValueHolderOf<bool> flag;
    // Counts over the whole run of loading, true and true again. Only the step to true may signal,
    // so the expected count is 1.
    QSignalSpy changes(&flag, &ValueHolder::valueChanged);
    flag.show(AsyncValue<bool>::loading());
    EXPECT_TRUE(flag.loading());
    flag.show(AsyncValue<bool>::data(true));
    flag.show(AsyncValue<bool>::data(true));
    EXPECT_EQ(changes.count(), 1);
    // The second argument is the value known before the failure. The flag stays true while
    // failed() tells the error.
    flag.show(AsyncValue<bool>::error(std::make_exception_ptr(std::runtime_error("x")), true));
    EXPECT_TRUE(flag.failed());
    EXPECT_TRUE(flag.value().toBool());
}

TEST(LatestRequest, OnlyTheNewestTicketWhileItsOwnerLives)
{
    auto requests = std::make_unique<LatestRequest>();
    const auto first = requests->next();
    const auto second = requests->next();
    EXPECT_FALSE(first.isLatest());
    EXPECT_TRUE(second.isLatest());
    // Cancelling outdates the second ticket without handing out a newer one.
    requests->cancel();
    EXPECT_FALSE(second.isLatest());
    const auto third = requests->next();
    // The third ticket is still the newest when its owner goes. A ticket can thus be asked after
    // the owner's end, and it answers false.
    requests.reset();
    EXPECT_FALSE(third.isLatest());
}

// A screen state over one counter provider, recording what it was shown.
const StateProvider<int> bridgeCounterProvider("counter", [] { return 1; });
// Multiplying by ten tells the derived value from the counter itself: 1 gives 10 and 2 gives 20.
// AutoDispose lets the container drop it once the last watcher is gone, which the end of the
// screen state test checks.
const Provider<int> watchedCounterProvider(
    "watchedCounter", [](Ref& ref) { return ref.watch(bridgeCounterProvider) * 10; }, Lifetime::AutoDispose);

class CounterState : public ScreenState {
public:
    using ScreenState::navigation;
    QList<int> shown;

protected:
    // Runs as part of start(). The watch calls back with the current value first and then on a
    // change, so shown begins with 10 before anything is set.
    void started() override
    {
        watch(watchedCounterProvider, [this](int value) { shown << value; });
    }
};

class RecordingNavigation : public Navigation {
public:
    bool push(const QString& location, const QVariant&) override { return record("push " + location); }
    bool go(const QString& location, const QVariant&) override { return record("go " + location); }
    bool replace(const QString& location, const QVariant&) override { return record("replace " + location); }
    bool pop() override { return record("pop"); }
    QStringList seen;

private:
    // Returns true so that the caller sees the navigation as accepted, unlike the refusal a state
    // gives before a router is set.
    bool record(const QString& line)
    {
        seen << line;
        return true;
    }
};

TEST(ScreenState, WatchesWhileItLivesAndNavigatesThroughTheContainer)
{
    ProviderContainer container;
    // Held by pointer so that the test can end the state while the container lives on.
    auto state = std::make_unique<CounterState>();
    EXPECT_FALSE(state->navigation().push("/")); // no router yet: refused
    state->start(container);
    container.set(bridgeCounterProvider, 2);
    EXPECT_EQ(state->shown, (QList<int>{10, 20}));

    auto navigation = std::make_shared<RecordingNavigation>();
    // Set after the state has started, so the state has to find the navigation when it is used and
    // not keep what it found at the start.
    container.set(navigationProvider, navigation);
    EXPECT_TRUE(state->navigation().push("/tv/libraries"));
    EXPECT_EQ(navigation->seen, QStringList{"push /tv/libraries"});

    state.reset();
    QCoreApplication::processEvents(); // the container collects what nobody watches
    EXPECT_FALSE(container.contains(watchedCounterProvider));
}

} // namespace
