// The navigator in real windows: arrows across a rail and rows, regions that
// stack (a dialog takes the arrows and gives the focus back to the stop that
// opened it, a page coming back gets its last stop), Tab within the top
// region, and the back request from Escape, the back key and the mouse.
#include "qml_view.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

// A rail of three buttons beside two rows of tiles of different lengths, a
// dialog opened by the first tile and a second page shown over the first.
const QByteArray kScreen = R"(
import QtQuick
import Velmora
FocusRegion {
    id: root
    objectName: "rootRegion"
    property int backs: 0
    property alias dialog: dialog
    property alias page2: page2
    handlesBack: true
    onBack: backs++
    Rectangle { anchors.fill: parent; color: Theme.background }
    FocusRegion {
        id: page1
        objectName: "page1"
        anchors.fill: parent
        visible: !page2.visible
        Column {
            x: 16; y: 40; spacing: 200
            Repeater {
                model: 3
                AppIconButton { objectName: "rail" + index; iconName: "home" }
            }
        }
        Column {
            x: 120; y: 20; spacing: 16
            Repeater {
                model: [6, 3]
                Row {
                    property int rowIndex: index
                    spacing: 16
                    Repeater {
                        model: modelData
                        TvFocusable {
                            objectName: "r" + rowIndex + "t" + index
                            width: 160; height: 240
                            autofocus: rowIndex === 0 && index === 0
                            onSelected: if (rowIndex === 0 && index === 0) dialog.open()
                            Rectangle { anchors.fill: parent; radius: 8; color: Theme.raised }
                        }
                    }
                }
            }
        }
    }
    FocusRegion {
        id: page2
        objectName: "page2"
        anchors.fill: parent
        visible: false
        Rectangle { anchors.fill: parent; color: Theme.background }
        Row {
            x: 40; y: 40; spacing: 16
            AppButton { objectName: "p2a"; text: "Un" }
            AppButton { objectName: "p2b"; text: "Deux" }
        }
    }
    AppDialog {
        id: dialog
        title: "Supprimer ?"
        message: "Cette action est définitive."
        acceptText: "Supprimer"
        destructive: true
    }
}
)";

std::unique_ptr<QmlView> showScreen()
{
    auto view = QmlView::fromSource(kScreen);
    EXPECT_TRUE(view->ok()) << view->errors().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "r0t0"; }, 3000))
        << view->focusedName().toStdString();
    return view;
}

} // namespace

TEST(FocusNavigator, ArrowsAcrossARailAndUnevenRows)
{
    auto view = showScreen();
    ASSERT_TRUE(view->ok());
    const struct {
        int key;
        const char* reached;
    } steps[] = {
        {Qt::Key_Right, "r0t1"}, {Qt::Key_Right, "r0t2"}, {Qt::Key_Right, "r0t3"}, {Qt::Key_Right, "r0t4"},
        {Qt::Key_Down, "r1t2"}, // the short row's nearest tile, not its first
        {Qt::Key_Right, "r1t2"}, // the end of the row: nothing lies right in it or beside it
        {Qt::Key_Up, "r0t2"}, {Qt::Key_Left, "r0t1"}, {Qt::Key_Left, "r0t0"},
        {Qt::Key_Left, "rail0"}, // the rail beside the row
        {Qt::Key_Down, "rail1"}, {Qt::Key_Right, "r1t0"}, {Qt::Key_Left, "rail1"}, {Qt::Key_Up, "rail0"},
        {Qt::Key_Up, "rail0"}, // nothing above: the focus stays
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName(), s.reached) << "key " << s.key;
    }
    view->screenshot("navigator_rail_rows");
}

TEST(FocusNavigator, ADialogTakesTheArrowsAndGivesTheFocusBack)
{
    auto view = showScreen();
    ASSERT_TRUE(view->ok());
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Left);
    ASSERT_EQ(view->focusedName(), "r0t0");
    view->key(Qt::Key_Return);
    QObject* dialog = view->root()->property("dialog").value<QObject*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000));
    EXPECT_EQ(view->focusedName(), "dialogCancel") << "a destructive dialog opens on its cancel button";
    view->screenshot("navigator_dialog");
    const struct {
        int key;
        const char* reached;
    } steps[] = {
        {Qt::Key_Right, "dialogAccept"}, {Qt::Key_Right, "dialogAccept"}, {Qt::Key_Down, "dialogAccept"},
        {Qt::Key_Up, "dialogAccept"}, {Qt::Key_Left, "dialogCancel"}, {Qt::Key_Tab, "dialogAccept"},
        {Qt::Key_Tab, "dialogCancel"}, // Tab stays in the dialog
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName(), s.reached) << "key " << s.key;
    }
    // The system back key closes the dialog; the focus returns to the tile.
    view->key(Qt::Key_Back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "r0t0"; }, 3000))
        << view->focusedName().toStdString();
    EXPECT_EQ(view->root()->property("backs").toInt(), 0) << "the dialog took the back request";
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "r0t1");
}

TEST(FocusNavigator, APageComingBackGetsItsLastStop)
{
    auto view = showScreen();
    ASSERT_TRUE(view->ok());
    view->keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Down});
    ASSERT_EQ(view->focusedName(), "r1t2");
    auto* page2 = view->root()->property("page2").value<QQuickItem*>();
    page2->setVisible(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "p2a"; }, 3000))
        << view->focusedName().toStdString();
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "p2b");
    page2->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "r1t2"; }, 3000))
        << view->focusedName().toStdString();
}

TEST(FocusNavigator, BackRequestsReachTheTopmostRegionThatTakesThem)
{
    auto view = showScreen();
    ASSERT_TRUE(view->ok());
    // No dialog, no layer: the bottom region (the router's place) takes each.
    view->key(Qt::Key_Escape);
    view->key(Qt::Key_Back);
    view->mouseBack();
    EXPECT_EQ(view->root()->property("backs").toInt(), 3);
    EXPECT_EQ(view->focusedName(), "r0t0");
    // Tab follows the focus chain of the page.
    view->key(Qt::Key_Tab);
    EXPECT_NE(view->focusedName(), "r0t0");
    view->key(Qt::Key_Backtab);
    EXPECT_EQ(view->focusedName(), "r0t0");
}

TEST(FocusNavigator, UpAndDownStayInsideARailLane)
{
    // The rail's second button lies between the two rows: the rows' up and
    // down moves pass it by, and the rail's own moves stay in the rail.
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    focus: true
    Column {
        property bool focusLane: true
        x: 16; y: 40; spacing: 212
        AppIconButton { objectName: "rail0"; iconName: "home" }
        AppIconButton { objectName: "rail1"; iconName: "search" }
    }
    Column {
        x: 120; y: 20; spacing: 140
        Repeater {
            model: 2
            Row {
                property int rowIndex: index
                spacing: 16
                Repeater {
                    model: 3
                    TvFocusable {
                        objectName: "r" + rowIndex + "t" + index
                        width: 160; height: 240
                        autofocus: rowIndex === 0 && index === 0
                        Rectangle { anchors.fill: parent; color: Theme.raised }
                    }
                }
            }
        }
    }
}
)",
        {800, 700});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "r0t0"; }, 3000));
    const struct {
        int key;
        const char* reached;
    } steps[] = {
        {Qt::Key_Down, "r1t0"},
        {Qt::Key_Up, "r0t0"},
        {Qt::Key_Left, "rail0"},
        {Qt::Key_Down, "rail1"},
        {Qt::Key_Down, "rail1"}, // the rail ends: the focus does not drop into the rows
        {Qt::Key_Right, "r0t0"},
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName(), s.reached) << "key " << s.key;
    }
}

// A title bar's button above two lanes side by side, each naming its entry
// (the sidebar its open entry, the panel its first control), as the
// administration console lays them out. Up and down stay in each lane and
// cross only the sidebar's top edge to the title bar; left and right land on
// the entries, from a row's end too; a lane left without a stop hands the
// focus to the other's entry, and takes it back once it has one again.
TEST(FocusNavigator, LanesSideBySideAreEnteredAtTheirEntries)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    focus: true
    initialStop: back
    property int open: 2
    property bool panelShown: true
    AppIconButton { id: back; objectName: "back"; x: 8; y: 8; iconName: "arrow_back" }
    Column {
        id: side
        property bool focusLane: true
        property Item focusEntry: entries.count > 0 ? entries.itemAt(page.open) : null
        y: 60; width: 200; height: 640
        Repeater {
            id: entries
            model: 6
            AppButton { objectName: "entry" + index; text: "Section " + index; width: 200; height: 48 }
        }
    }
    Item {
        id: panel
        property bool focusLane: true
        property Item focusEntry: panel
        visible: page.panelShown
        x: 220; y: 60; width: 560; height: 640
        Column {
            x: 24; y: 48; spacing: 24
            AppButton { objectName: "first"; text: "Premier"; width: 100 }
            Row {
                spacing: 16
                AppButton { objectName: "left"; text: "Gauche"; width: 100 }
                AppButton { objectName: "right"; text: "Droite"; width: 100 }
            }
            AppButton { objectName: "last"; text: "Dernier"; x: 160; width: 100 }
        }
        // Below the sidebar's entries: nothing level with it there.
        Row {
            x: 24; y: 460; spacing: 16
            AppButton { objectName: "low0"; text: "Bas"; width: 100 }
            AppButton { objectName: "low1"; text: "Bas"; width: 100 }
        }
    }
}
)",
        {800, 720});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "back"; }, 3000));
    const struct {
        int key;
        const char* reached;
    } steps[] = {
        {Qt::Key_Right, "first"}, // from the title bar, the panel's first control
        {Qt::Key_Up, "first"}, // the panel's top: the title bar lies above the sidebar only
        {Qt::Key_Down, "left"},
        {Qt::Key_Right, "right"},
        {Qt::Key_Right, "right"}, // the row's end, no lane beyond
        {Qt::Key_Down, "last"},
        {Qt::Key_Down, "low1"},
        {Qt::Key_Down, "low1"}, // the panel's bottom: never into the sidebar
        {Qt::Key_Left, "low0"},
        {Qt::Key_Left, "entry2"}, // the row's end, nothing level with it: the open entry
        {Qt::Key_Down, "entry3"},
        {Qt::Key_Right, "first"}, // the panel's first control, not the one facing
        {Qt::Key_Left, "entry2"},
        {Qt::Key_Up, "entry1"},
        {Qt::Key_Up, "entry0"},
        {Qt::Key_Up, "back"}, // the sidebar's top edge opens onto the title bar
        {Qt::Key_Down, "entry0"},
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName().toStdString(), s.reached) << "key " << s.key;
    }
    // Level with entries 3 and 4: the open entry still.
    view->find("last")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), "entry2");

    // The panel hidden with the focus in it: the sidebar's open entry; the
    // panel shown again, the focus goes back into it.
    view->find("last")->forceActiveFocus(Qt::TabFocusReason);
    view->root()->setProperty("panelShown", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "entry2"; }, 3000))
        << view->focusedName().toStdString();
    view->root()->setProperty("panelShown", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "last"; }, 3000))
        << view->focusedName().toStdString();
    // One control hidden: its neighbour in its column of the panel, never
    // the entry level with it.
    view->find("last")->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "right"; }, 3000))
        << view->focusedName().toStdString();
}
