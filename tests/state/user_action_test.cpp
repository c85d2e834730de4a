// The action helper: one run at a time, the result kept from a page that is no
// longer on top or a dropped dialog, what must be invalidated done anyway, and
// the messages through the window's snack-bar service.
#include "app_bootstrap.h"
#include "manual_answers.h"
#include "state/navigation.h"
#include "state/provider_container.h"
#include "state/user_action.h"
#include "widgets/snack_bar_service.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmora;
using test::ManualAnswers;

namespace {

// Gives each page a number that is never reused, so identity can be told from position. From {1},
// a replace gives {2}, which is a different page on top; a push and a pop give {1, 2} and then
// {1}, the same page again.
class StackNavigation final : public Navigation {
public:
    bool push(const QString&, const QVariant&) override
    {
        pages.push_back(++lastKey);
        return true;
    }
    bool go(const QString&, const QVariant&) override { return replace({}, {}); }
    bool replace(const QString&, const QVariant&) override
    {
        pages.back() = ++lastKey;
        return true;
    }
    bool pop() override
    {
        // There is no check for an empty stack, so a test must keep at least one page; topPage and
        // replace need one too.
        pages.pop_back();
        return true;
    }
    int topPage() const override { return pages.back(); }

    std::vector<int> pages{1};
    int lastKey = 1;
};

// The smallest state that can own an action. The action receives its owner's pointer and, being a
// member, is destroyed with it.
class OwnerState : public ScreenState {
public:
    UserAction action{this};

protected:
    void started() override { }
};

// Counts calls instead of noting them as flags, so a step that runs twice is caught.
struct Trace {
    int always = 0;
    int shown = 0;
    int failed = 0;
};

class UserActionTest : public ::testing::Test {
protected:
    UserActionTest()
    {
        // Navigation, module and QML context are all in place before the owner starts, since its
        // action needs the top page and the engine's snack-bar service.
        container.set(navigationProvider, std::static_pointer_cast<Navigation>(navigation));
        // The state belongs to an engine that imported the application's module.
        AppBootstrap::prepareEngine(engine);
        QQmlComponent module(&engine);
        module.setData("import QtQml\nimport Velmora\nQtObject {}", QUrl());
        // The created object is destroyed at once; it is made only so that the engine loads the
        // import.
        std::unique_ptr<QObject>(module.create()).reset();
        // Ties the owner, which was created in C++, to this engine; without a context Qt could not
        // find an engine from the object.
        QQmlEngine::setContextForObject(owner.get(), engine.rootContext());
        owner->start(container);
        snackBars = SnackBarService::of(&engine);
    }

    ActionSteps<void> steps(const QString& success = QStringLiteral("Fait"))
    {
        // The failure handler and failure text are left empty, so a failed run falls back to a
        // message made from the error itself.
        return {.always = [this] { ++trace.always; },
            .shown = [this] { ++trace.shown; },
            .failed = {},
            .successText = success,
            .failureText = {}};
    }
    bool start()
    {
        // The work stops at the held answer, so the action stays busy until the test resolves or
        // fails it.
        return owner->action.run([this]() -> QCoro::Task<> { co_await answers.next(); }, steps());
    }
    // Lets queued continuations run after an answer; the effects are checked only after this.
    void settle() { QCoreApplication::processEvents(); }

    // Declared first so that it is destroyed last, after the owner that has a context in it.
    QQmlEngine engine;
    ProviderContainer container;
    std::shared_ptr<StackNavigation> navigation = std::make_shared<StackNavigation>();
    std::unique_ptr<OwnerState> owner = std::make_unique<OwnerState>();
    SnackBarService* snackBars = nullptr;
    ManualAnswers<bool> answers;
    Trace trace;
};

} // namespace

TEST_F(UserActionTest, ASecondStartWhileOneRunsDoesNothing)
{
    ASSERT_NE(snackBars, nullptr);
    QSignalSpy busy(&owner->action, &UserAction::busyChanged);
    EXPECT_TRUE(start());
    EXPECT_TRUE(owner->action.busy());
    EXPECT_FALSE(start());
    EXPECT_FALSE(start());
    EXPECT_EQ(answers.asked(), 1) << "the refused starts called no work";
    answers.resolve(0, true);
    settle();
    EXPECT_FALSE(owner->action.busy());
    // One change to busy and one back: the two refused starts emit nothing.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(trace.always, 1);
    EXPECT_EQ(trace.shown, 1);
    EXPECT_EQ(snackBars->text(), QStringLiteral("Fait"));

    // Once ended, the action starts again.
    EXPECT_TRUE(start());
    EXPECT_EQ(answers.asked(), 2);
    // The index counts the answers still waiting, so the second request is again number 0.
    answers.resolve(0, true);
    settle();
    EXPECT_EQ(trace.shown, 2);
}

// Whatever happened while the answer was held, the invalidation still runs;
// the rest reaches the person only when the page is the same one on top.
struct LateCase {
    const char* name;
    std::function<void(UserActionTest&)> meanwhile;
    bool reaches;
};

// The navigation and the owner are protected in the fixture, so these public methods give the case
// lambdas access. Their casts are valid because every test made from this suite is a
// UserActionLate.
class UserActionLate : public UserActionTest, public ::testing::WithParamInterface<LateCase> {
public:
    void pushOver() { navigation->push({}, {}); }
    void pushThenPop()
    {
        navigation->push({}, {});
        navigation->pop();
    }
    void replacePage() { navigation->replace({}, {}); }
    void dropIt() { owner->action.drop(); }
    void nothing() { }
};

TEST_P(UserActionLate, TheAnswerReachesOnlyTheShownPage)
{
    // Both outcomes run on the same fixture, so the counters and the snack bar are reset first and
    // the page stack at the end.
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "failure");
        trace = {};
        snackBars->clear();
        ASSERT_TRUE(start());
        GetParam().meanwhile(*this);
        if (success)
            answers.resolve(0, true);
        else
            answers.fail(0, "refusé");
        settle();
        EXPECT_FALSE(owner->action.busy());
        // The "always" step depends on success, not on visibility: a failed run changed nothing
        // that would need invalidating.
        EXPECT_EQ(trace.always, success ? 1 : 0) << "what must be invalidated is, shown or not";
        EXPECT_EQ(trace.shown, success && GetParam().reaches ? 1 : 0);
        // Applies to both outcomes, as a failure message is held back from another page just like
        // a success message.
        EXPECT_EQ(snackBars->showing(), GetParam().reaches);
        // Leaves one page, numbered with the last key given out. After a push the stack {1, 2}
        // becomes {2}, so the second pass starts with a single page on top.
        navigation->pages = {navigation->lastKey};
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UserActionLate,
    ::testing::Values(
        LateCase{"StillOnTop", [](UserActionTest& t) { static_cast<UserActionLate&>(t).nothing(); }, true},
        LateCase{
            "PagePushedOver", [](UserActionTest& t) { static_cast<UserActionLate&>(t).pushOver(); }, false},
        // Back on top, but another page was shown meanwhile: the page is the
        // same one, so its answer still belongs to it.
        LateCase{"PushedThenPopped", [](UserActionTest& t) { static_cast<UserActionLate&>(t).pushThenPop(); },
            true},
        LateCase{
            "PageReplaced", [](UserActionTest& t) { static_cast<UserActionLate&>(t).replacePage(); }, false},
        LateCase{"Dropped", [](UserActionTest& t) { static_cast<UserActionLate&>(t).dropIt(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserActionTest, TheOwnerGoneStillInvalidates)
{
    ASSERT_TRUE(start());
    // Destroys the action while its work is waiting. The work and the steps capture the fixture,
    // not the owner, so they can still run afterwards.
    owner.reset();
    answers.resolve(0, true);
    settle();
    EXPECT_EQ(trace.always, 1);
    EXPECT_EQ(trace.shown, 0);
    EXPECT_FALSE(snackBars->showing());
}

TEST_F(UserActionTest, AFailureShowsItsTextOrGoesToTheStateItself)
{
    // The answer is resolved successfully, but the work throws once it resumes, so the error
    // arrives after a suspension and not from the call to run.
    auto fail = [this](ActionSteps<void> how) {
        snackBars->clear();
        EXPECT_TRUE(owner->action.run(
            [this]() -> QCoro::Task<> {
                co_await answers.next();
                throw std::runtime_error("refusé");
            },
            std::move(how)));
        answers.resolve(0, true);
        settle();
    };
    fail({.failureText = QStringLiteral("Impossible de supprimer.")});
    EXPECT_EQ(snackBars->text(), QStringLiteral("Impossible de supprimer."));
    fail({});
    EXPECT_FALSE(snackBars->text().isEmpty()) << "the error's own French sentence";
    // A handler takes the place of the snack bar: it receives the exception and no message is
    // shown.
    fail({.failed = [this](const std::exception_ptr&) { ++trace.failed; }});
    EXPECT_EQ(trace.failed, 1);
    EXPECT_FALSE(snackBars->showing()) << "the state shows its failure its own way";
    EXPECT_EQ(trace.always, 0);
}

TEST_F(UserActionTest, AValueReachesBothSteps)
{
    // The work and both steps refer to these locals, so the run must have ended before the test
    // returns; settle sees to that.
    ManualAnswers<QString> names;
    QString always;
    QString shown;
    // The work's return value goes to both steps, so the invalidation can use it even when the
    // page is no longer shown.
    ASSERT_TRUE(owner->action.run([&names]() -> QCoro::Task<QString> { co_return co_await names.next(); },
        {.always = [&always](const QString& name) { always = name; },
            .shown = [&shown](const QString& name) { shown = name; }}));
    names.resolve(0, QStringLiteral("Chaîne A"));
    settle();
    EXPECT_EQ(always, QStringLiteral("Chaîne A"));
    EXPECT_EQ(shown, QStringLiteral("Chaîne A"));
}
