// A screen's own load: the newest answer wins, a reload keeps the rows and
// their identity, a failure keeps them and tells the error, and "Réessayer"
// loads again.
#include "manual_answers.h"
#include "models/media_models_lists.h"
#include "state/screen_load.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using test::ManualAnswers;

namespace {

// All records of one call share the count. A reload with the same ids and another count thus shows
// whether kept rows also take new field values.
QList<LibrarySummary> librariesCounted(const QString& ids, qint64 count = 1)
{
    QList<LibrarySummary> list;
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        LibrarySummary l;
        l.id = id;
        l.name = QStringLiteral("Bibliothèque ") + id;
        l.itemCount = count;
        list.append(l);
    }
    return list;
}

QStringList loadIdsOf(const ListModelOf<LibrarySummary>& model)
{
    QStringList ids;
    for (int i = 0; i < model.count(); ++i)
        ids << model.at(i).id;
    return ids;
}

// Runs the events already queued, so that what an answer has set going is done before the model is
// read. Tests call it between answering and checking.
void settleLoad()
{
    QCoreApplication::processEvents();
}

class ScreenLoadTest : public ::testing::Test {
protected:
    // Each load, reload or retry asks answers for a new pending call, which the test settles by
    // hand. Calling start() again puts new steps in place of the old ones, and default steps mean
    // no text and no callbacks of the page's own.
    void start(LoadSteps<QList<LibrarySummary>> steps = {})
    {
        load->load([this] { return answers.next(); }, std::move(steps));
    }
    ListModelOf<LibrarySummary>& model() { return load->model(); }

    // The order of these members matters. The load's call reads answers through the fixture, so
    // answers is declared first and destroyed last. The tester needs the model of an existing
    // load, so it comes after it.
    ManualAnswers<QList<LibrarySummary>> answers;
    std::unique_ptr<ListLoad<LibrarySummary>> load =
        std::make_unique<ListLoad<LibrarySummary>>([](const LibrarySummary& l) { return l.id; });
    QAbstractItemModelTester tester{&load->model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ScreenLoadTest, OnlyTheNewestAnswerChangesTheModel)
{
    start();
    EXPECT_TRUE(model().loading());
    load->reload();
    // Pending calls are numbered from the oldest, and a settled call leaves the list. Once call 1
    // has been answered, the older one is still 0. After the two later reloads, failing 0 removes
    // the outrun call and the newest becomes 0.
    ASSERT_EQ(answers.pending(), 2);

    answers.resolve(1, librariesCounted("b"));
    settleLoad();
    EXPECT_EQ(loadIdsOf(model()), QStringList{"b"});
    EXPECT_FALSE(model().loading());

    // The older call answers last, and a failure of an outrun call tells nothing.
    answers.resolve(0, librariesCounted("a"));
    settleLoad();
    EXPECT_EQ(loadIdsOf(model()), QStringList{"b"});
    load->reload();
    load->reload();
    answers.fail(0, "outrun");
    settleLoad();
    EXPECT_FALSE(model().failed());
    EXPECT_TRUE(model().refreshing()) << "the newest call still runs";
    answers.resolve(0, librariesCounted("c"));
    settleLoad();
    EXPECT_EQ(loadIdsOf(model()), QStringList{"c"});
    EXPECT_FALSE(model().refreshing());
}

TEST_F(ScreenLoadTest, AnAnswerAfterTheScreenClosedIsDropped)
{
    int shown = 0;
    start({.shown = [&](const QList<LibrarySummary>&) { ++shown; }});
    load->reload();
    // Closes the screen with two calls still open. One is then answered and the other fails, so
    // both ways back are tried, and the shown step must not run for either.
    load.reset();
    answers.resolve(0, librariesCounted("a"));
    answers.fail(0, "late");
    settleLoad();
    EXPECT_EQ(shown, 0);
}

TEST_F(ScreenLoadTest, AReloadKeepsTheRowsAndTheirIdentity)
{
    start();
    answers.resolve(0, librariesCounted("a,b,c"));
    settleLoad();
    // Marks b at row 1. A persistent index follows its row only when the model reports moves and
    // insertions properly, and a reset or a removal of b would make it invalid.
    const QPersistentModelIndex focused(model().index(1));
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model(), &QAbstractItemModel::rowsRemoved);

    load->reload();
    EXPECT_FALSE(model().loading()) << "no spinner over the rows";
    EXPECT_TRUE(model().refreshing());
    EXPECT_EQ(model().count(), 3);

    // From a,b,c to x,c,b only a leaves, c and b change places and x comes in front, so b ends at
    // row 2. The count of 5 shows that a kept row still takes the new fields.
    QList<LibrarySummary> next = librariesCounted("x,c,b", 5);
    answers.resolve(0, next);
    settleLoad();
    EXPECT_EQ(loadIdsOf(model()), (QStringList{"x", "c", "b"}));
    ASSERT_TRUE(focused.isValid());
    EXPECT_EQ(focused.row(), 2) << "the focused row moved with its record";
    EXPECT_EQ(model().at(focused.row()).itemCount, 5);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removals.count(), 1) << "only a's row went";
    EXPECT_FALSE(model().refreshing());
}

TEST_F(ScreenLoadTest, AFailedReloadKeepsTheRowsAndTellsTheError)
{
    start({.failureText = QStringLiteral("Impossible de charger la liste.")});
    answers.resolve(0, librariesCounted("a,b"));
    settleLoad();
    load->reload();
    answers.fail(0, "down");
    settleLoad();
    EXPECT_TRUE(model().failed());
    EXPECT_EQ(model().errorText(), QStringLiteral("Impossible de charger la liste."));
    EXPECT_EQ(loadIdsOf(model()), (QStringList{"a", "b"}));
    EXPECT_FALSE(model().refreshing());

    // Without a text of its own, the error's French sentence.
    start();
    answers.fail(0, "down");
    settleLoad();
    EXPECT_EQ(model().errorText(), friendlyErrorMessage(std::make_exception_ptr(std::runtime_error("down"))));

    // A page that tells failures its own way keeps the model loaded.
    int told = 0;
    // With a failed step the error goes to the page alone: it is told once, the model does not
    // count as failed, and the rows are still those of the first answer.
    start({.failed = [&](const std::exception_ptr&) { ++told; }});
    answers.fail(0, "down");
    settleLoad();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(model().failed());
    EXPECT_EQ(loadIdsOf(model()), (QStringList{"a", "b"}));
}

TEST_F(ScreenLoadTest, RetryAfterAFailedFirstLoad)
{
    start();
    answers.fail(0, "down");
    settleLoad();
    EXPECT_TRUE(model().failed());
    // A failed first load has no rows, yet it is not empty, so a page can tell an error from a
    // list that really holds nothing.
    EXPECT_FALSE(model().empty());
    EXPECT_TRUE(model().retryable());

    // The retry starts from the model, not from the load, and repeats the call given to start().
    // Without rows to keep, it shows loading and the old error together.
    model().retry();
    ASSERT_EQ(answers.pending(), 1) << "the same call again";
    EXPECT_TRUE(model().loading());
    EXPECT_TRUE(model().failed()) << "the error stays until an answer";
    // An empty list is a good answer: it clears the error and its text, and only then does the
    // model count as empty.
    answers.resolve(0, {});
    settleLoad();
    EXPECT_FALSE(model().failed());
    EXPECT_TRUE(model().errorText().isEmpty());
    EXPECT_TRUE(model().empty());
}

TEST(ValueLoad, AValueLoadsFailsAndRetries)
{
    // Declared before the load, whose call refers to it, so that it is destroyed after it.
    ManualAnswers<std::optional<QString>> answers;
    ValueLoad<std::optional<QString>> name;
    name.load(
        [&] { return answers.next(); }, {.failureText = QStringLiteral("Impossible de charger ton compte.")});
    EXPECT_TRUE(name.model().loading());
    answers.fail(0, "down");
    settleLoad();
    EXPECT_EQ(name.model().errorText(), QStringLiteral("Impossible de charger ton compte."));
    name.model().retry();
    answers.resolve(0, QStringLiteral("Léa"));
    settleLoad();
    EXPECT_EQ(name.model().value().toString(), QStringLiteral("Léa"));
    EXPECT_FALSE(name.model().failed());
    name.reload();
    // No value is an answer and not a failure: the name shown before gives way to an empty model.
    answers.resolve(0, std::nullopt);
    settleLoad();
    EXPECT_TRUE(name.model().empty());
}
