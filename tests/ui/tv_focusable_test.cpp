// The focusable tile in a real window: activation once per press, arrows
// passed on to the navigator, the scale while active and the ring while
// focused, hover that neither moves the focus nor scrolls, focus that centres
// the tile in its row.
#include "qml_view.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

// A region with a scrolling row of eight tiles (tile0…tile7), 160 px wide with
// 16 px between them, in a 600 px wide row; each counts its activations.
const QByteArray kRow = R"(
import QtQuick
import Velmora
FocusRegion {
    id: region
    property var counts: [0, 0, 0, 0, 0, 0, 0, 0]
    property alias row: row
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppRow {
        id: row
        objectName: "row"
        x: 40; y: 40; width: 600; height: 120 + 2 * inset
        model: 8
        delegate: TvFocusable {
            id: tile
            objectName: "tile" + index
            width: 160; height: 120
            y: ListView.view.inset
            autofocus: index === 0
            onSelected: { const c = region.counts.slice(); c[index]++; region.counts = c }
            Rectangle {
                width: 160; height: 120; radius: 8
                color: tile.active ? Theme.container : Theme.raised
                Text { anchors.centerIn: parent; text: "Tuile " + index; color: Theme.text; textFormat: Text.PlainText }
            }
        }
    }
    TvFocusable {
        objectName: "plain"
        x: 40; y: 260; width: 160; height: 120
        showFocusRing: false
        focusedScale: 1.0
        Rectangle { anchors.fill: parent; color: Theme.raised }
    }
}
)";

int countOf(QmlView& view, int index)
{
    return view.root()->property("counts").toList().at(index).toInt();
}

QQuickItem* part(QQuickItem* tile, const char* name)
{
    for (QQuickItem* item : velmora::test::allItems(tile))
        if (item->objectName() == QLatin1String(name))
            return item;
    return nullptr;
}

std::unique_ptr<QmlView> showRow()
{
    auto view = QmlView::fromSource(kRow);
    EXPECT_TRUE(view->ok()) << view->errors().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "tile0"; }, 3000))
        << view->focusedName().toStdString();
    return view;
}

} // namespace

TEST(TvFocusable, AHeldActivationKeyActivatesOnce)
{
    auto view = showRow();
    ASSERT_TRUE(view->ok());
    const struct {
        const char* name;
        int key;
        int repeats;
        bool marked;
    } cases[] = {
        {"enter tapped", Qt::Key_Return, 0, true},
        {"enter held, repeats marked", Qt::Key_Return, 10, true},
        {"enter held, repeats unmarked (X11 under load)", Qt::Key_Return, 10, false},
        {"numpad enter held", Qt::Key_Enter, 6, true},
        {"select held", Qt::Key_Select, 6, true},
    };
    int expected = 0;
    for (const auto& c : cases) {
        view->holdKey(c.key, c.repeats, c.marked);
        EXPECT_EQ(countOf(*view, 0), ++expected) << c.name;
    }
    // Keys that are not activation keys do nothing; the key-up alone neither.
    view->key(Qt::Key_Space);
    view->key(Qt::Key_A);
    QTest::keyRelease(view->window(), Qt::Key_Return);
    view->settle(100);
    EXPECT_EQ(countOf(*view, 0), expected);
    // A click activates too, and does not take the focus.
    view->click(view->find("tile1"));
    EXPECT_EQ(countOf(*view, 1), 1);
    EXPECT_EQ(view->focusedName(), "tile0");
}

TEST(TvFocusable, ArrowsPassThroughToTheNavigator)
{
    auto view = showRow();
    ASSERT_TRUE(view->ok());
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "tile1");
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), "tile1");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "plain");
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "tile0") << "up lands on the tile above";
    EXPECT_EQ(countOf(*view, 0) + countOf(*view, 1), 0);
}

TEST(TvFocusable, RingAndScaleFollowTheActiveFlag)
{
    auto view = showRow();
    ASSERT_TRUE(view->ok());
    QQuickItem* tile0 = view->find("tile0");
    QQuickItem* tile1 = view->find("tile1");
    view->settle(250);
    // Focused from the keyboard: ring 3.2 px in the ring colour, scaled 1.035.
    EXPECT_TRUE(tile0->property("active").toBool());
    QObject* border = part(tile0, "tileRing")->property("border").value<QObject*>();
    EXPECT_DOUBLE_EQ(border->property("width").toDouble(), 3.2);
    EXPECT_EQ(border->property("color").value<QColor>(), QColor(0xFFFFC247));
    EXPECT_NEAR(part(tile0, "tileScaled")->scale(), 1.035, 1e-9);
    // Not active: 1 px transparent border, scale 1; the layout size never changes.
    EXPECT_FALSE(tile1->property("active").toBool());
    border = part(tile1, "tileRing")->property("border").value<QObject*>();
    EXPECT_DOUBLE_EQ(border->property("width").toDouble(), 1.0);
    EXPECT_EQ(border->property("color").value<QColor>().alpha(), 0);
    EXPECT_DOUBLE_EQ(part(tile1, "tileScaled")->scale(), 1.0);
    EXPECT_DOUBLE_EQ(tile0->width(), 160);
    EXPECT_DOUBLE_EQ(tile0->x() + 176, tile1->x());
    view->screenshot("tv_focusable_row");

    // Without ring and at scale 1.0, focused and unfocused look the same.
    QQuickItem* plain = view->find("plain");
    const QImage before =
        view->window()->grabWindow().copy(plain->mapRectToScene(QRectF(-20, -20, 200, 160)).toRect());
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "plain");
    view->settle(250);
    EXPECT_TRUE(plain->property("active").toBool());
    EXPECT_FALSE(part(plain, "tileRing")->isVisible());
    EXPECT_DOUBLE_EQ(part(plain, "tileScaled")->scale(), 1.0);
    const QImage after =
        view->window()->grabWindow().copy(plain->mapRectToScene(QRectF(-20, -20, 200, 160)).toRect());
    EXPECT_EQ(before, after);
}

// The gold ring marks where Enter goes: the pointer over another tile scales
// it but draws no second ring.
TEST(TvFocusable, HoverScalesWithoutARingAndMovesNeitherFocusNorScroll)
{
    auto view = showRow();
    ASSERT_TRUE(view->ok());
    auto* row = view->root()->property("row").value<QQuickItem*>();
    const double contentX = row->property("contentX").toDouble();
    QQuickItem* tile2 = view->find("tile2");
    view->hover(tile2);
    view->settle(250);
    EXPECT_TRUE(tile2->property("hovered").toBool());
    EXPECT_TRUE(tile2->property("active").toBool());
    EXPECT_NEAR(part(tile2, "tileScaled")->scale(), 1.035, 1e-9);
    EXPECT_DOUBLE_EQ(
        part(tile2, "tileRing")->property("border").value<QObject*>()->property("width").toDouble(), 1.0);
    EXPECT_EQ(view->focusedName(), "tile0");
    EXPECT_DOUBLE_EQ(part(view->find("tile0"), "tileRing")
                         ->property("border")
                         .value<QObject*>()
                         ->property("width")
                         .toDouble(),
        3.2);
    EXPECT_DOUBLE_EQ(row->property("contentX").toDouble(), contentX);
    view->screenshot("tv_focusable_hover");
    view->hoverAway();
    view->settle(250);
    EXPECT_FALSE(tile2->property("active").toBool());
}

TEST(TvFocusable, FocusCentresATileHalfOutsideItsRow)
{
    auto view = showRow();
    ASSERT_TRUE(view->ok());
    auto* row = view->root()->property("row").value<QQuickItem*>();
    // Tile 3 spans 528..688 (plus the 18 px lead) in a 600 px row: half outside.
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "tile3");
    QQuickItem* tile3 = view->find("tile3");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QPointF centre = tile3->mapToItem(row, QPointF(80, 60));
            return std::abs(centre.x() - 300) < 1;
        },
        3000))
        << tile3->mapToItem(row, QPointF(80, 60)).x();
    // Back to the first tile: as far as the row scrolls.
    view->keys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left});
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("contentX").toDouble() <= -17.5; }, 3000))
        << row->property("contentX").toDouble();
}
