// The press gate over the kit's own components in a real window: a double
// click with the pointer still (the X server's own pointer), the back key
// pressed twice or held, and the mouse's back button, each over a removal
// from a list, a toggle, a dialog closed by its answer or its cancel, a
// button that hides itself, a page closed and the root page.
#include "fake_clock.h"
#include "qml_view.h"
#include "x_pointer.h"

#include "widgets/focus/press_gate.h"

#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace {

using velmora::test::QmlView;

const QByteArray kScreen = R"(
import QtQuick
import QtQuick.Controls.Basic
import Velmora
FocusRegion {
    id: root
    property var hits: ({})
    property int total: 0
    property int rootBacks: 0
    property bool added: false
    property bool skipped: false
    property bool upperShown: false
    property int openings: 0
    width: 1280; height: 720
    handlesBack: true
    onBack: rootBacks++
    function hit(key) { const h = hits; h[key] = (h[key] || 0) + 1; hits = h; total++ }
    function openNotice() { notice.open() }
    // As the answer to a removal does, after the press.
    function removeRow(key) {
        for (let i = 0; i < rows.count; ++i)
            if (rows.get(i).key === key) { rows.remove(i); return }
    }
    Rectangle { anchors.fill: parent; color: Theme.background }
    ListModel {
        id: rows
        ListElement { key: "a" } ListElement { key: "b" } ListElement { key: "c" } ListElement { key: "d" }
    }
    // A card the dialog's buttons lie over once it opens.
    TvFocusable {
        objectName: "card"
        x: 240; y: 160; width: 800; height: 400
        onSelected: root.hit("card")
        TapHandler { onTapped: root.hit("card") }
    }
    ListView {
        x: 40; y: 40; width: 180; height: 240
        spacing: 16
        interactive: false
        model: rows
        delegate: AppButton {
            objectName: "remove_" + model.key
            text: "Retirer " + model.key
            onClicked: { root.hit(model.key); Qt.callLater(root.removeRow, model.key) }
        }
    }
    AppButton {
        objectName: "toggle"
        x: 240; y: 40
        text: root.added ? "Retirer des favoris" : "Ajouter aux favoris"
        onClicked: { root.hit("toggle"); root.added = !root.added }
    }
    AppButton {
        objectName: "forward"
        x: 600; y: 40
        text: "Avancer"
        onClicked: root.hit("forward")
    }
    // A surface that takes double taps, under a button that hides itself.
    MouseArea {
        objectName: "surface"
        x: 800; y: 600; width: 400; height: 100
        onClicked: root.hit("surface")
        onDoubleClicked: root.hit("surfaceDouble")
        AppButton {
            objectName: "skip"
            anchors.centerIn: parent
            text: "Passer l'intro"
            visible: !root.skipped
            onClicked: { root.hit("skip"); root.skipped = true }
        }
    }
    FocusRegion {
        objectName: "upper"
        visible: root.upperShown
        x: 40; y: 600; width: 300; height: 80
        handlesBack: true
        onBack: root.upperShown = false
        AppButton { objectName: "upperButton"; text: "Haut" }
    }
    AppButton {
        objectName: "noticeOpener"
        x: 900; y: 40
        text: "Annonces"
        onClicked: notice.open()
    }
    AppDialog {
        id: notice
        objectName: "notice"
        title: "Annonce"
        acceptText: "J'ai lu"
        onAnswered: (confirmed) => root.hit(confirmed ? "read" : "cancelled")
        onVisibleChanged: if (visible) root.openings++
    }
}
)";

class PressGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = QmlView::fromSource(kScreen);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        view->root()->forceActiveFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->focusedName().isEmpty(); }, 3000));
    }
    int hitsOf(const char* key) const
    {
        return view->root()->property("hits").toMap().value(QString::fromLatin1(key)).toInt();
    }
    int total() const { return view->root()->property("total").toInt(); }
    int rootBacks() const { return view->root()->property("rootBacks").toInt(); }
    void showUpper()
    {
        view->root()->setProperty("upperShown", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "upperButton"; }, 3000));
    }
    void openNotice()
    {
        QMetaObject::invokeMethod(view->root(), "openNotice");
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "dialogAccept"; }, 3000));
        (void)QQuickTest::qWaitForPolish(view->window(), 1000);
        view->settle(300); // its opening transition
    }
    std::unique_ptr<QmlView> view;
};

struct DoubleClick {
    const char* name;
    const char* target;
    bool notice; // the dialog is open over the card
    std::vector<std::pair<const char*, int>> hits;
    int total;
};

const DoubleClick kDoubleClicks[] = {
    // The next record slides under the pointer: it stays.
    {"RemovalFromAList", "remove_b", false, {{"b", 1}, {"c", 0}}, 1},
    // The button's own press turned it: the second click does not undo it.
    {"Toggle", "toggle", false, {{"toggle", 1}}, 1},
    // The dialog closed by its answer reveals the card under the pointer.
    {"DialogClosedByItsAnswer", "dialogAccept", true, {{"read", 1}, {"card", 0}}, 1},
    {"DialogClosedByItsCancel", "dialogCancel", true, {{"cancelled", 1}, {"card", 0}}, 1},
    // The button hides itself over a surface that takes double taps.
    {"HiddenButton", "skip", false, {{"skip", 1}, {"surface", 0}, {"surfaceDouble", 0}}, 1},
    // Nothing changed under the pointer: both clicks act.
    {"UnchangedStop", "forward", false, {{"forward", 2}}, 2},
};

class PressGateDoubleClick : public PressGateTest, public ::testing::WithParamInterface<DoubleClick> { };

TEST_P(PressGateDoubleClick, AStillSecondClickActsOnlyWhereNothingChanged)
{
    if (!velmora::test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    const DoubleClick& c = GetParam();
    if (c.notice)
        openNotice();
    QQuickItem* target = view->find(QString::fromLatin1(c.target));
    ASSERT_TRUE(target);
    (void)QQuickTest::qWaitForPolish(view->window(), 1000);
    ASSERT_TRUE(velmora::test::xMovePointer(velmora::test::screenCentreOf(target)));
    view->settle(150);
    ASSERT_TRUE(velmora::test::xDoubleClick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return total() >= c.total; }, 3000)) << "the first click did nothing";
    // Whatever a second click would do has come by the time the pointer
    // leaves, out of every window the next tests open.
    ASSERT_TRUE(velmora::test::xMovePointer(view->window()->screen()->geometry().bottomRight()));
    view->settle(200);
    for (const auto& [key, expected] : c.hits)
        EXPECT_EQ(hitsOf(key), expected) << key;
    EXPECT_EQ(total(), c.total);
}

INSTANTIATE_TEST_SUITE_P(KitComponents, PressGateDoubleClick, ::testing::ValuesIn(kDoubleClicks),
    [](const ::testing::TestParamInfo<DoubleClick>& info) { return std::string(info.param.name); });

enum class Back { KeyTwice, HeldKey, MouseButtonTwice };
enum class Closing { Page, DialogCancel };

struct BackCase {
    const char* name;
    Back input;
    Closing closing;
};

const BackCase kBacks[] = {
    {"EscapeTwiceOverAPage", Back::KeyTwice, Closing::Page},
    {"EscapeHeldOverAPage", Back::HeldKey, Closing::Page},
    {"MouseBackTwiceOverAPage", Back::MouseButtonTwice, Closing::Page},
    {"EscapeTwiceOverADialog", Back::KeyTwice, Closing::DialogCancel},
    {"EscapeHeldOverADialog", Back::HeldKey, Closing::DialogCancel},
};

class PressGateBack : public PressGateTest, public ::testing::WithParamInterface<BackCase> {
protected:
    velmora::test::FakeClock clock;
};

// The first back closes what is on top; a second one 100 ms after that, or
// the repeats of a held key (unmarked as X sends some), reach the root page
// no more. A back once the settle time has passed does.
TEST_P(PressGateBack, TheBackAfterABacksEffectIsSwallowedAtTheRootToo)
{
    const BackCase& c = GetParam();
    if (c.closing == Closing::Page)
        showUpper();
    else
        openNotice();
    const auto back = [&] {
        if (c.input == Back::MouseButtonTwice)
            view->mouseBack();
        else
            view->key(Qt::Key_Escape);
    };
    if (c.input == Back::HeldKey) {
        view->holdKey(Qt::Key_Escape, 8, false);
    } else {
        back();
        clock.advance(100);
        back();
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !view->root()->property("upperShown").toBool() &&
                !view->popup("notice")->property("visible").toBool();
        },
        3000));
    view->settle(100);
    EXPECT_EQ(rootBacks(), 0) << "the second back reached the root page";
    if (c.closing == Closing::DialogCancel) {
        EXPECT_EQ(hitsOf("cancelled"), 1);
    }
    clock.advance(velmora::PressGate::kBackSettleMs);
    back();
    EXPECT_EQ(rootBacks(), 1) << "a back once settled acts";
}

INSTANTIATE_TEST_SUITE_P(KitComponents, PressGateBack, ::testing::ValuesIn(kBacks),
    [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// A page the program closes by itself starts no wait: the person's back
// right after acts.
TEST_F(PressGateTest, TheProgramsOwnCloseSwallowsNoBack)
{
    velmora::test::FakeClock clock;
    showUpper();
    view->root()->setProperty("upperShown", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() != "upperButton"; }, 3000));
    view->key(Qt::Key_Escape);
    EXPECT_EQ(rootBacks(), 1);
}

struct Answer {
    const char* name;
    int stop; // a key that moves to the button first, or 0
    int key; // the key that closes the dialog
    int openings;
};

const Answer kAnswers[] = {
    // Its answer closed it: the Enter meant for it opens nothing again.
    {"ClosedByItsAnswer", 0, Qt::Key_Return, 1},
    {"ClosedByItsCancelButton", Qt::Key_Left, Qt::Key_Return, 1},
    // The person's own way out: the next Enter is theirs.
    {"ClosedByEscape", 0, Qt::Key_Escape, 2},
};

class PressGateAnswer : public PressGateTest, public ::testing::WithParamInterface<Answer> {
protected:
    velmora::test::FakeClock clock;
};

// Enter twice after the answer: 100 ms after the dialog closed, the opener
// holding the focus again takes no Enter unless the person closed it.
TEST_P(PressGateAnswer, EnterRightAfterADialogClosedByItselfOpensNothing)
{
    const Answer& c = GetParam();
    view->find(QStringLiteral("noticeOpener"))->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "dialogAccept"; }, 3000));
    if (c.stop)
        view->key(c.stop);
    view->key(c.key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->popup("notice")->property("visible").toBool(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "noticeOpener"; }, 3000));
    clock.advance(100);
    view->key(Qt::Key_Return);
    view->settle(100);
    EXPECT_EQ(view->root()->property("openings").toInt(), c.openings);
    clock.advance(velmora::PressGate::kSettleMs);
    if (c.openings == 1) {
        view->key(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->root()->property("openings").toInt() == 2; }, 3000))
            << "a deliberate press once settled opens it";
    }
}

INSTANTIATE_TEST_SUITE_P(KitComponents, PressGateAnswer, ::testing::ValuesIn(kAnswers),
    [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Two pages side by side as a stack shows them: the one below, covered, gives
// the focus to its first card when its rows answer; the page on top keeps it.
TEST(CoveredPage, APageNotOnTopNeverTakesTheFocus)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
Item {
    id: root
    property bool covered: false
    function loadRows() { belowCard.forceActiveFocus() }
    FocusRegion {
        id: below
        objectName: "below"
        anchors.fill: parent
        visible: !root.covered
        TvFocusable { id: belowCard; objectName: "belowCard"; x: 40; y: 40; width: 100; height: 100 }
    }
    FocusRegion {
        objectName: "above"
        anchors.fill: parent
        visible: root.covered
        TvFocusable { objectName: "aboveCard"; x: 400; y: 40; width: 100; height: 100 }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "belowCard"; }, 3000));
    view->root()->setProperty("covered", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "aboveCard"; }, 3000));
    QMetaObject::invokeMethod(view->root(), "loadRows");
    view->settle(100);
    EXPECT_EQ(view->focusedName(), "aboveCard");
    view->key(Qt::Key_Return); // acts on the page shown, not the one below
    EXPECT_EQ(view->focusedName(), "aboveCard");
}

} // namespace
