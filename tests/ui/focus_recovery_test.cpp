// Where the focus goes when no key chose it, in real windows: a page's first
// stop at opening (also when it is built late), the nearest stop after the
// focused one was removed or hidden (and back when the removal is undone),
// a card's own button reached with the arrows, and every row and grid
// bringing the focused stop into view.
#include "qml_view.h"
#include "widgets/focus/focus_region.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

bool waitFocus(QmlView& view, const QString& name)
{
    return QTest::qWaitFor([&] { return view.focusedName() == name; }, 3000);
}

// A top bar above a grid of cards keyed by id; Enter on a card's remove
// button takes the card out of the model; a hidden-on-Enter button and a
// button disabled while it works below them.
const QByteArray kPage = R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    objectName: "page"
    property bool working: false
    initialStop: grid
    function removeAt(i) { cards.remove(i) }
    function insertAt(i, key) { cards.insert(i, { key: key }) }
    Rectangle { anchors.fill: parent; color: Theme.background }
    ListModel {
        id: cards
        ListElement { key: "a" } ListElement { key: "b" } ListElement { key: "c" }
    }
    Row {
        x: 16; y: 8; spacing: 8
        AppButton { objectName: "barFirst"; text: "Favoris" }
        AppButton { objectName: "barSecond"; text: "Recherche" }
    }
    Row {
        id: grid
        x: 16; y: 80; spacing: 16
        Repeater {
            model: cards
            TvFocusable {
                id: card
                objectName: "card_" + model.key
                focusKey: model.key
                width: 150; height: 200
                Rectangle { width: 150; height: 200; color: Theme.raised }
                AppIconButton {
                    objectName: card.objectName + "_remove"
                    x: 114; y: 4; width: 32; height: 32
                    iconName: "close"
                    onClicked: cards.remove(index)
                }
            }
        }
    }
    Row {
        x: 16; y: 320; spacing: 8
        AppButton { id: hideMe; objectName: "hideMe"; text: "Retirer"; onClicked: visible = false }
        AppButton {
            objectName: "slow"; text: "Lent"; enabled: !page.working
            onClicked: page.working = true
        }
        AppButton { objectName: "last"; text: "Dernier" }
    }
}
)";

std::unique_ptr<QmlView> showPage()
{
    auto view = QmlView::fromSource(kPage);
    EXPECT_TRUE(view->ok()) << view->errors().toStdString();
    return view;
}

} // namespace

TEST(FocusRecovery, ARegionHoldingTheFocusItselfGivesItToItsInitialStop)
{
    auto view = showPage();
    ASSERT_TRUE(view->ok());
    view->root()->forceActiveFocus();
    // The named area's first stop, not the bar that comes first in reading order.
    EXPECT_TRUE(waitFocus(*view, "card_a")) << view->focusedName().toStdString();
    EXPECT_TRUE(view->focused()->property("focused").toBool()) << "the gold mark shows";
    view->key(Qt::Key_Return);
    EXPECT_EQ(view->focusedName(), "card_a");
}

TEST(FocusRecovery, AFirstStopBuiltLateTakesTheFocusWhenItComes)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    initialStop: list
    property int count: 0
    AppButton { objectName: "bar"; text: "Favoris" }
    Column {
        id: list
        y: 60
        Repeater {
            model: page.count
            TvFocusable { objectName: "row" + index; width: 200; height: 40 }
        }
    }
    Timer { interval: 150; running: true; onTriggered: page.count = 3 }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    EXPECT_TRUE(waitFocus(*view, "row0")) << view->focusedName().toStdString();
}

TEST(FocusRecovery, RemovingTheFocusedCardByKeyboardFocusesItsNeighbour)
{
    auto view = showPage();
    ASSERT_TRUE(view->ok());
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "card_a"));
    // Up reaches the card's own button, Down comes back to the card.
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "card_a_remove");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "card_a");
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "card_b_remove");
    view->key(Qt::Key_Return);
    // The next card, then (the last one gone) the previous one.
    EXPECT_TRUE(waitFocus(*view, "card_c")) << view->focusedName().toStdString();
    EXPECT_TRUE(view->focused()->property("focused").toBool()) << "the gold mark follows";
    view->screenshot("focus_after_removal");
    view->key(Qt::Key_Up);
    view->key(Qt::Key_Return);
    EXPECT_TRUE(waitFocus(*view, "card_a")) << view->focusedName().toStdString();
    // The arrows go on from there, not from the top bar.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "hideMe");
}

TEST(FocusRecovery, ARefusedRemovalBringsTheFocusBackWithTheCard)
{
    auto view = showPage();
    ASSERT_TRUE(view->ok());
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "card_a"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "card_b");
    const auto removeAt = [&](int i) {
        QMetaObject::invokeMethod(view->root(), "removeAt", Q_ARG(QVariant, i));
    };
    const auto insertB = [&] {
        QMetaObject::invokeMethod(
            view->root(), "insertAt", Q_ARG(QVariant, 1), Q_ARG(QVariant, QStringLiteral("b")));
    };
    removeAt(1);
    ASSERT_TRUE(waitFocus(*view, "card_c"));
    insertB();
    EXPECT_TRUE(waitFocus(*view, "card_b")) << view->focusedName().toStdString();

    // Once the user moved on, a card coming back does not take the focus.
    removeAt(1);
    ASSERT_TRUE(waitFocus(*view, "card_c"));
    view->key(Qt::Key_Left);
    ASSERT_EQ(view->focusedName(), "card_a");
    insertB();
    QTest::qWait(100);
    EXPECT_EQ(view->focusedName(), "card_a");
}

TEST(FocusRecovery, AHiddenFocusedButtonHandsTheFocusOnAndADisabledOneKeepsIt)
{
    auto view = showPage();
    ASSERT_TRUE(view->ok());
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "card_a"));
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "hideMe");
    view->key(Qt::Key_Return);
    EXPECT_TRUE(waitFocus(*view, "slow")) << view->focusedName().toStdString();
    EXPECT_TRUE(view->focused()->property("focusMark").toBool());
    // The focus moved by itself: an Enter at once acts nowhere, one after
    // the settle time acts.
    view->key(Qt::Key_Return);
    EXPECT_FALSE(view->root()->property("working").toBool());
    view->settle(velmora::FocusNavigator::kSettleMs + 100);
    // Disabled while it works: Qt gives it the focus back when it is enabled.
    view->key(Qt::Key_Return);
    EXPECT_TRUE(view->root()->property("working").toBool());
    QTest::qWait(100);
    EXPECT_NE(view->focusedName(), "last");
    EXPECT_NE(view->focusedName(), "card_a");
    view->root()->setProperty("working", false);
    EXPECT_TRUE(waitFocus(*view, "slow")) << view->focusedName().toStdString();
    // Disabled for good: the arrows move on from its place.
    view->key(Qt::Key_Return);
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "last");
}

TEST(FocusRecovery, EveryRowAndGridBringsTheFocusedStopIntoView)
{
    // Plain stops (no scrolling of their own) in a row whose cache buffer
    // holds tiles beyond its edge, in a grid, and a row asking for 0.45.
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    property alias row: row
    property alias grid: grid
    property alias near: near
    Column {
        spacing: 20
        ListView {
            id: row
            width: 600; height: 100
            orientation: ListView.Horizontal
            spacing: 16; clip: true; cacheBuffer: 600
            model: 12
            delegate: Rectangle {
                objectName: "r" + index
                width: 160; height: 100; activeFocusOnTab: true
                focus: index === 0
                color: activeFocus ? "gold" : "grey"
            }
        }
        GridView {
            id: grid
            width: 600; height: 200; cellWidth: 200; cellHeight: 100; clip: true
            model: 30
            delegate: Rectangle {
                objectName: "g" + index
                width: 180; height: 90; activeFocusOnTab: true
                color: activeFocus ? "gold" : "grey"
            }
        }
        ListView {
            id: near
            width: 600; height: 100
            orientation: ListView.Horizontal
            spacing: 16; clip: true
            model: 12
            delegate: Rectangle {
                objectName: "n" + index
                readonly property real focusAlignment: 0.45
                width: 160; height: 100; activeFocusOnTab: true
                color: activeFocus ? "gold" : "grey"
            }
        }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* row = view->root()->property("row").value<QQuickItem*>();
    QQuickItem* grid = view->root()->property("grid").value<QQuickItem*>();
    QQuickItem* near = view->root()->property("near").value<QQuickItem*>();
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "r0"));
    const auto inView = [&](QQuickItem* viewItem) {
        QQuickItem* focused = view->focused();
        const QRectF r =
            viewItem->mapRectFromItem(focused, QRectF(0, 0, focused->width(), focused->height()));
        return r.left() >= -0.5 && r.right() <= viewItem->width() + 0.5 && r.top() >= -0.5 &&
            r.bottom() <= viewItem->height() + 0.5;
    };
    for (int i = 1; i <= 6; ++i) {
        view->key(Qt::Key_Right);
        ASSERT_EQ(view->focusedName(), QStringLiteral("r%1").arg(i));
        EXPECT_TRUE(QTest::qWaitFor([&] { return inView(row); }, 2000)) << "r" << i;
    }
    view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith('g')) << view->focusedName().toStdString();
    for (int i = 0; i < 4; ++i) {
        view->key(Qt::Key_Down);
        EXPECT_TRUE(QTest::qWaitFor([&] { return inView(grid); }, 2000)) << view->focusedName().toStdString();
    }
    view->screenshot("focus_rows_into_view");
    // The last grid row, then the row below it; its card lands at 45 %.
    for (int i = 0; i < 12 && !view->focusedName().startsWith('n'); ++i)
        view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith('n'));
    for (int i = 0; i < 5; ++i)
        view->key(Qt::Key_Right);
    QQuickItem* card = view->focused();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRectF r = near->mapRectFromItem(card, QRectF(0, 0, card->width(), card->height()));
            return std::abs(r.center().x() - 0.45 * near->width()) < 1;
        },
        2000))
        << near->property("contentX").toDouble();
}

// A button whose action runs after a confirmation: the dialog closes on the
// button disabled while the action runs. It stays the focused stop: Enter
// meanwhile acts nowhere, and it has the focus and the gold mark again once
// the action ended.
TEST(FocusRecovery, AButtonDisabledWhileItsConfirmedActionRunsStaysTheFocusedStop)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    property bool working: false
    property int deletions: 0
    property int others: 0
    Rectangle { anchors.fill: parent; color: Theme.background }
    Row {
        x: 16; y: 80; spacing: 8
        AppButton { objectName: "before"; text: "Avant"; onClicked: page.others++ }
        AppButton {
            objectName: "remove"; text: "Supprimer"; enabled: !page.working
            onClicked: confirm.open()
        }
        AppButton { objectName: "after"; text: "Après"; onClicked: page.others++ }
    }
    AppDialog {
        id: confirm
        title: "Supprimer ?"
        acceptText: "Supprimer"
        onAccepted: { page.deletions++; page.working = true }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "before"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "remove");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(waitFocus(*view, "dialogAccept")) << view->focusedName().toStdString();
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->root()->property("deletions").toInt() == 1; }, 3000));
    view->settle(300);
    EXPECT_NE(view->focusedName(), "before");
    EXPECT_NE(view->focusedName(), "after");
    view->key(Qt::Key_Return);
    view->key(Qt::Key_Space);
    view->settle(100);
    EXPECT_EQ(view->root()->property("others").toInt(), 0) << "Enter acted on another stop";
    view->root()->setProperty("working", false);
    EXPECT_TRUE(waitFocus(*view, "remove")) << view->focusedName().toStdString();
    EXPECT_TRUE(view->focused()->property("focusMark").toBool());
    EXPECT_EQ(view->root()->property("deletions").toInt(), 1);
}

// A side rail whose buttons lie level with a row of cards: the last card of
// the row removed, its successor is the card beside it, never a rail button;
// the rail's own buttons hand the focus on inside the rail.
TEST(FocusRecovery, TheRemovedStopsSuccessorIsItsNeighbourInItsOwnLane)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    function removeCard(key) { for (let i = 0; i < cards.count; ++i) if (cards.get(i).key === key) { cards.remove(i); return } }
    property string hiddenRail: ""
    Rectangle { anchors.fill: parent; color: Theme.background }
    ListModel {
        id: cards
        ListElement { key: "a" } ListElement { key: "b" } ListElement { key: "c" }
    }
    Column {
        property bool focusLane: true
        x: 0; y: 0; width: 80; spacing: 20
        Repeater {
            model: ["home", "search", "library", "live"]
            AppIconButton {
                objectName: "rail_" + modelData
                visible: page.hiddenRail !== modelData
                iconName: modelData
            }
        }
    }
    ListView {
        x: 100; y: 40; width: 900; height: 200
        orientation: ListView.Horizontal
        spacing: 16
        model: cards
        delegate: TvFocusable {
            objectName: "card_" + model.key
            width: 150; height: 200
            Rectangle { anchors.fill: parent; color: Theme.raised }
        }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    ASSERT_TRUE(waitFocus(*view, "rail_home"));
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "card_c");
    QMetaObject::invokeMethod(view->root(), "removeCard", Q_ARG(QVariant, QStringLiteral("c")));
    EXPECT_TRUE(waitFocus(*view, "card_b")) << view->focusedName().toStdString();
    view->settle(100);
    EXPECT_EQ(view->focusedName(), "card_b");

    // A rail button hidden: the next one of the rail, not a card level with it.
    view->find("rail_search")->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(view->focusedName(), "rail_search");
    view->root()->setProperty("hiddenRail", QStringLiteral("search"));
    EXPECT_TRUE(waitFocus(*view, "rail_library")) << view->focusedName().toStdString();
}
