// The libraries page's decisions: the grid's layout by body size, the count
// line, the keys that open a tile and the covers it may draw.
#include "screens/home/tv_libraries_screen.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(LibraryGridLayout, ByBodySizeInTheTablesOrder)
{
    struct Case {
        QSizeF body;
        bool compact;
        int columns;
        double tileHeight;
        double gap;
        QMarginsF margins;
    };
    const QMarginsF roomy{34, 18, 34, 34};
    // The rows sit on both sides of the two limits. A height of 519 is compact whatever the width,
    // and 520 is not; from there a width of 759 gives 2 columns and 760 gives 4. Margins are in
    // Qt's order: left, top, right, bottom.
    const Case cases[] = {
        {{1000, 519}, true, 3, 112, 12, {20, 10, 20, 18}},
        {{700, 519}, true, 3, 112, 12, {20, 10, 20, 18}}, // height is tested first
        {{700, 600}, false, 2, 150, 18, roomy},
        {{759, 520}, false, 2, 150, 18, roomy},
        {{760, 520}, false, 4, 168, 18, roomy},
        {{1920, 1000}, false, 4, 168, 18, roomy},
    };
    for (const Case& c : cases) {
        const LibraryGridLayout layout = libraryGridLayout(c.body);
        // The body size, as the text that tells which row failed.
        const std::string at = std::to_string(c.body.width()) + "x" + std::to_string(c.body.height());
        EXPECT_EQ(layout.compact, c.compact) << at;
        EXPECT_EQ(layout.columns, c.columns) << at;
        EXPECT_EQ(layout.tileHeight, c.tileHeight) << at;
        EXPECT_EQ(layout.gap, c.gap) << at;
        EXPECT_EQ(layout.margins, c.margins) << at;
    }
}

TEST(LibraryCountLabel, SingularForNoneAndOne)
{
    // French keeps the singular for zero, so the plural starts at 2. The number is written without
    // a thousands separator.
    EXPECT_EQ(libraryCountLabel(0), "0 contenu");
    EXPECT_EQ(libraryCountLabel(1), "1 contenu");
    EXPECT_EQ(libraryCountLabel(2), "2 contenus");
    EXPECT_EQ(libraryCountLabel(1234), "1234 contenus");
}

TEST(LibraryTileKeys, SelectAndEnterOnKeyDownOnly)
{
    // The second argument tells whether the key event is an auto-repeat. Space is among the
    // refused keys below, although it often activates buttons elsewhere.
    EXPECT_TRUE(opensLibraryTile(Qt::Key_Return, false));
    EXPECT_TRUE(opensLibraryTile(Qt::Key_Enter, false)); // numpad enter
    EXPECT_TRUE(opensLibraryTile(Qt::Key_Select, false));
    EXPECT_FALSE(opensLibraryTile(Qt::Key_Return, true)); // a held key opens once
    for (int key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Right, Qt::Key_Escape})
        EXPECT_FALSE(opensLibraryTile(key, false)) << key;
}
