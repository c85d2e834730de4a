// One gold mark: in a real window, the pointer resting on a tile while the
// keyboard focus is on another one may scale it, but only the focused tile
// shows the gold that tells where Enter goes. Counted in pixels, for every
// tile that draws its own gold.
#include "signed_in_view.h"
#include "theme/app_theme.h"
#include "wait_until.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Whether a pixel shows the gold of a mark drawn over `ground` at any opacity
// from a tenth up (a ring, the fade of a glow, a tint): it lies on the line
// from the ground to Theme.gold or to Theme.focusRing.
bool showsGold(QRgb pixel, QRgb ground)
{
    for (const QRgb gold : {palette::gold, palette::focusRing}) {
        const double mark[3] = {double(qRed(gold) - qRed(ground)), double(qGreen(gold) - qGreen(ground)),
            double(qBlue(gold) - qBlue(ground))};
        const double seen[3] = {double(qRed(pixel) - qRed(ground)), double(qGreen(pixel) - qGreen(ground)),
            double(qBlue(pixel) - qBlue(ground))};
        double along = 0;
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            along += seen[i] * mark[i];
            length += mark[i] * mark[i];
        }
        const double opacity = along / length;
        if (opacity < 0.1 || opacity > 1.05)
            continue;
        double off = 0;
        for (int i = 0; i < 3; ++i)
            off += (seen[i] - opacity * mark[i]) * (seen[i] - opacity * mark[i]);
        if (off <= 36)
            return true;
    }
    return false;
}

QRect sceneRect(const QQuickItem* item, int margin = 0)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
        .toAlignedRect()
        .adjusted(-margin, -margin, margin, margin);
}

QQuickItem* inside(QQuickItem* root, const QString& name)
{
    for (QQuickItem* item : test::allItems(root))
        if (item->objectName() == name)
            return item;
    return nullptr;
}

// Two of one tile on the page's ground, 400 px apart: "first" and "second".
// `tile` holds %1 where each one's name and place go; `extra` is declared once.
QByteArray twoTiles(const char* tile, const char* extra = "")
{
    QString page = QStringLiteral("import QtQuick\nimport Velmora\nFocusRegion {\n"
                                  "    Rectangle { anchors.fill: parent; color: Theme.background }\n");
    page += QString::fromUtf8(extra) + '\n';
    page += QString::fromUtf8(tile).arg(QStringLiteral("objectName: \"first\"; x: 80; y: 80")) + '\n';
    page += QString::fromUtf8(tile).arg(QStringLiteral("objectName: \"second\"; x: 480; y: 80")) + "\n}\n";
    return page.toUtf8();
}

struct Tiles {
    QQuickItem* focused = nullptr;
    QQuickItem* hovered = nullptr;
};

class OneGoldMark : public test::SignedInView {
protected:
    OneGoldMark() { signIn(); }

    // Shows an inline page of two tiles: the page's first focus goes to the
    // first one, the keyboard moves it to the second, the pointer will rest
    // on the first.
    void showTwo(const QByteArray& page, Tiles& tiles)
    {
        view = test::QmlView::fromSource(page);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        WAIT_EQ(view->focusedName(), QStringLiteral("first"));
        view->settle(100);
        view->key(Qt::Key_Right);
        WAIT_EQ(view->focusedName(), QStringLiteral("second"));
        tiles.focused = view->find(QStringLiteral("second"));
        tiles.hovered = view->find(QStringLiteral("first"));
    }

    // The gold pixels of the window over the tile and `margin` px around it,
    // but for its part named `steady`, gold in every state. A mark is never a
    // lone pixel: one without a gold neighbour is a coloured fringe of the
    // text's sub-pixel smoothing.
    int goldPixels(const QImage& shot, QQuickItem* tile, int margin, QRgb ground, const char* steady)
    {
        const QRect area = sceneRect(tile, margin) & shot.rect();
        QQuickItem* steadyPart = steady ? inside(tile, QString::fromLatin1(steady)) : nullptr;
        EXPECT_TRUE(!steady || steadyPart) << steady;
        const QRect skipped = steadyPart ? sceneRect(steadyPart) : QRect();
        const auto gold = [&](int x, int y) {
            return area.contains(x, y) && !skipped.contains(x, y) && showsGold(shot.pixel(x, y), ground);
        };
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += gold(x, y) && (gold(x - 1, y) || gold(x + 1, y) || gold(x, y - 1) || gold(x, y + 1));
        return count;
    }
};

const std::string kThreeFilms = R"({"items":[)"
                                R"({"id":"m1","type":"MOVIE","title":"Un","matchStatus":"MATCHED"},)"
                                R"({"id":"m2","type":"MOVIE","title":"Deux","matchStatus":"MATCHED"},)"
                                R"({"id":"m3","type":"MOVIE","title":"Trois","matchStatus":"MATCHED"}]})";

TEST_F(OneGoldMark, OnlyTheKeyboardFocusDrawsGoldThePointerOnAnotherTileDrawsNone)
{
    const struct {
        const char* name;
        std::function<void(Tiles&)> show;
        QRgb ground; // what the tile's marks are drawn over
        int margin; // how far around the tile its marks reach
        const char* steady;
    } cases[] = {
        {"poster card",
            [this](Tiles& tiles) {
                server.on("GET", "/api/libraries",
                    Reply::json(200,
                        R"({"libraries":[{"id":"lib1","name":"Mixte","itemCount":3,"movieCount":2,"seriesCount":1}]})"));
                server.on("GET", "/api/library", Reply::json(200, kThreeFilms));
                server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
                open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
                    {{"libraryId", "lib1"}, {"name", "Mixte"}});
                WAIT_UNTIL(view->findAll(QStringLiteral("mediaCard")).size() == 3);
                WAIT_EQ(view->focusedName(), QStringLiteral("mediaCard")); // the page's first focus
                // The first and the last of the row: a card between them.
                QList<QQuickItem*> cards = view->findAll(QStringLiteral("mediaCard"));
                std::sort(cards.begin(), cards.end(),
                    [](QQuickItem* a, QQuickItem* b) { return sceneRect(a).x() < sceneRect(b).x(); });
                tiles.focused = cards.last();
                tiles.hovered = cards.first();
                tiles.focused->forceActiveFocus(Qt::TabFocusReason);
            },
            palette::background, 8, nullptr}, // the filter chips lie 10 px above the cards
        {"collection tile",
            [this](Tiles& tiles) {
                showTwo(twoTiles("LibraryCollectionTile { %1; width: 150; height: 260\n"
                                 "    collection: ({ name: \"La Saga\", movieIds: [\"a\", \"b\"], posterUrl: "
                                 "\"\" }) }"),
                    tiles);
            },
            palette::background, 12, "collectionBadge"},
        {"announcements bell",
            [this](Tiles& tiles) {
                server.on("GET", "/api/announcements",
                    Reply::json(200, R"({"announcements":[],"unreadCount":2,"nextOffset":null})"));
                showTwo(twoTiles("AnnouncementsBell { %1; showLabel: true }"), tiles);
            },
            palette::background, 12, nullptr},
        {"upcoming card",
            [this](Tiles& tiles) {
                showTwo(twoTiles("HomeUpcomingCard { %1; height: 215; index: 0; title: \"Bientôt\"\n"
                                 "    imageUrl: null; sourceMediaItemId: \"m1\"; screen: home\n"
                                 "    availableAt: new Date(2030, 0, 1, 20, 0) }",
                            "HomeState { id: home }"),
                    tiles);
            },
            palette::background, 12, "availability"},
        {"favorite card",
            [this](Tiles& tiles) {
                showTwo(
                    twoTiles("FavoriteCard { %1; titleText: \"Le Film\"; subtitleText: \"2001\" }"), tiles);
            },
            palette::background, 12, nullptr},
        {"saved address of the sign-in page",
            [this](Tiles& tiles) {
                store->entries[QStringLiteral("korvale_login_email_history_v1")] =
                    QStringLiteral(R"(["ana@example.fr","bob@example.fr"])");
                open(QStringLiteral("screens/account/LoginScreen.qml"));
                view->find(QStringLiteral("emailField"))->forceActiveFocus(Qt::TabFocusReason);
                WAIT_UNTIL(view->find(QStringLiteral("historyRow1")) &&
                    view->find(QStringLiteral("historyRow1"))->isVisible());
                view->settle(100); // the list lays out under the field
                view->key(Qt::Key_Down);
                WAIT_EQ(view->focusedName(), QStringLiteral("historyRow0"));
                tiles.focused = view->find(QStringLiteral("historyRow0"));
                tiles.hovered = view->find(QStringLiteral("historyRow1"));
            },
            palette::raised, 0, nullptr},
        {"avatar choice of the profile editor",
            [this](Tiles& tiles) {
                // The choices are the catalog's posters: four plain blue ones.
                QImage poster(40, 60, QImage::Format_RGB32);
                poster.fill(QColor(40, 90, 160));
                QByteArray png;
                QBuffer buffer(&png);
                poster.save(&buffer, "PNG");
                std::string items;
                for (const char* n : {"1", "2", "3", "4"}) {
                    server.on("GET", std::string("/posters/") + n + ".png",
                        Reply::bytes(200, png.toStdString(), "image/png"));
                    items += std::string(items.empty() ? "" : ",") + R"({"id":"i)" + n +
                        R"(","type":"MOVIE","title":"Film )" + n +
                        R"(","matchStatus":"MATCHED","posterUrl":")" + server.baseUrl().toStdString() +
                        "/posters/" + n + R"(.png"})";
                }
                server.on("GET", "/api/library", Reply::json(200, R"({"items":[)" + items + "]}"));
                server.on("GET", "/api/libraries", Reply::json(200, R"({"libraries":[]})"));
                view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    ProfileEditorDialog { objectName: "profileDialog" }
}
)");
                ASSERT_TRUE(view->ok()) << view->errors().toStdString();
                view->root()->forceActiveFocus();
                QMetaObject::invokeMethod(view->popup(QStringLiteral("profileDialog")), "open");
                WAIT_EQ(view->focusedName(), QStringLiteral("nameField"));
                view->typeText(QStringLiteral("Lea"));
                view->key(Qt::Key_Return);
                WAIT_UNTIL(view->find(QStringLiteral("avatarChoice3")));
                WAIT_EQ(view->focusedName(), QStringLiteral("editorPrimary")); // the step's first focus
                // Two choices apart, neither of them the chosen one (its frame
                // is the choice, not a focus mark).
                tiles.focused = view->find(QStringLiteral("avatarChoice1"));
                tiles.hovered = view->find(QStringLiteral("avatarChoice3"));
                QObject* editor =
                    view->popup(QStringLiteral("profileDialog"))->property("editorState").value<QObject*>();
                const QString chosen = editor->property("avatarKey").toString();
                ASSERT_NE(tiles.focused->property("key").toString(), chosen);
                ASSERT_NE(tiles.hovered->property("key").toString(), chosen);
                tiles.focused->forceActiveFocus(Qt::TabFocusReason);
            },
            palette::background, 6, "legacyAvatar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tiles tiles;
        c.show(tiles);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(tiles.focused && tiles.hovered);
        WAIT_UNTIL(tiles.focused->hasActiveFocus());
        view->hover(tiles.hovered);
        view->settle(300); // the scale and the glows come to rest
        ASSERT_TRUE(tiles.hovered->property("active").toBool()) << "the pointer is over it";
        EXPECT_TRUE(tiles.focused->hasActiveFocus()) << "hovering never moves the focus";
        const QImage shot = view->window()->grabWindow();
        const int focusedGold = goldPixels(shot, tiles.focused, c.margin, c.ground, c.steady);
        const int hoveredGold = goldPixels(shot, tiles.hovered, c.margin, c.ground, c.steady);
        EXPECT_GT(focusedGold, 0);
        EXPECT_EQ(hoveredGold, 0) << "the focused one shows " << focusedGold;
        view->screenshot(QStringLiteral("one_gold_mark_") + QString::fromUtf8(c.name).replace(' ', '_'));
        view->hoverAway();
    }
}

// A focus the program moves (a page coming back, its first stop) after a
// click shows no gold: only a key brings the mark back.
TEST_F(OneGoldMark, AfterAClickTheFocusTheProgramMovesDrawsNoGold)
{
    const struct {
        const char* name;
        const char* tile;
        const char* extra;
    } cases[] = {
        {"home rail button",
            "HomeRailButton { %1; anchors.horizontalCenter: undefined; icon: \"search\"; label: "
            "\"Recherche\" }",
            ""},
        {"home poster card",
            "HomePosterCard { %1; height: 230; index: 0; screen: home\n"
            "    record: ({ id: \"m1\", title: \"Un\", posterUrl: \"\" }) }",
            "HomeState { id: home }"},
        {"home wide card", "HomeWideCard { %1; height: 176; index: 0; screen: home; caption: \"Un\" }",
            "HomeState { id: home }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString extra = QString::fromUtf8(c.extra) +
            QStringLiteral("\n    Item { objectName: \"ground\"; x: 80; y: 560; width: 120; height: 60 }");
        Tiles tiles;
        showTwo(twoTiles(c.tile, extra.toUtf8().constData()), tiles);
        ASSERT_FALSE(HasFatalFailure());
        view->settle(300);
        const auto gold = [&](QQuickItem* tile) {
            return goldPixels(view->window()->grabWindow(), tile, 12, palette::background, nullptr);
        };
        EXPECT_GT(gold(tiles.focused), 0) << "the keyboard's focus shows the mark";

        // A click beside the tiles, then the focus moved by the program.
        view->click(view->find(QStringLiteral("ground")));
        tiles.hovered->forceActiveFocus();
        WAIT_UNTIL(tiles.hovered->hasActiveFocus());
        view->settle(300);
        EXPECT_EQ(gold(tiles.hovered), 0) << "no mark after a click";
        EXPECT_EQ(gold(tiles.focused), 0);
        view->screenshot(
            QStringLiteral("no_gold_after_click_") + QString::fromUtf8(c.name).replace(' ', '_'));

        // A key shows it again.
        view->key(Qt::Key_Right);
        WAIT_EQ(view->focusedName(), QStringLiteral("second"));
        view->settle(300);
        EXPECT_GT(gold(tiles.focused), 0) << "a key shows the mark again";
        view->hoverAway();
    }
}

// The profile editor's age options and library rows: the keyboard's focus
// turns one white, the pointer over another only tints it.
TEST_F(OneGoldMark, InTheProfileEditorOnlyTheKeyboardFocusTurnsARowWhite)
{
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"films","name":"Films","itemCount":1},)"
            R"({"id":"kids","name":"Jeunesse","itemCount":1},{"id":"docs","name":"Documentaires","itemCount":1}]})"));
    const struct {
        const char* name;
        const char* picker;
        const char* prefix; // of the stops' objectNames
        int key; // from the first stop to the second
        int hovered; // the stop the pointer rests on
    } cases[] = {
        {"age option", "ProfileAgeSettings { x: 40; y: 40; width: 600; editor: editor }", "ageOption",
            Qt::Key_Right, 3},
        {"library row", "ProfileLibraryList { x: 40; y: 40; width: 600; editor: editor }", "libraryRow",
            Qt::Key_Down, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view = test::QmlView::fromSource(
            QByteArray("import QtQuick\nimport Velmora\nFocusRegion {\n"
                       "    Rectangle { anchors.fill: parent; color: Theme.background }\n"
                       "    ProfileEditorState { id: editor }\n    ") +
            c.picker + "\n}\n");
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        const QString prefix = QString::fromLatin1(c.prefix);
        WAIT_UNTIL(view->find(prefix + QString::number(c.hovered)));
        WAIT_EQ(view->focusedName(), prefix + "0");
        view->settle(100);
        view->key(c.key);
        WAIT_EQ(view->focusedName(), prefix + "1");
        QQuickItem* focused = view->find(prefix + "1");
        QQuickItem* hovered = view->find(prefix + QString::number(c.hovered));
        view->hover(hovered);
        view->settle(300); // the colours and the scale come to rest
        ASSERT_TRUE(hovered->property("active").toBool()) << "the pointer is over it";
        EXPECT_TRUE(focused->hasActiveFocus()) << "hovering never moves the focus";
        const QImage shot = view->window()->grabWindow();
        // Just inside the top edge, clear of the icon and the label.
        const auto ground = [&](QQuickItem* item) {
            const QRect r = sceneRect(item);
            return QColor(shot.pixel(r.center().x(), r.top() + 5));
        };
        EXPECT_GE(ground(focused).lightness(), 240) << "the keyboard's focus is white";
        EXPECT_LT(ground(hovered).lightness(), 100) << "the pointer only tints";
        EXPECT_NE(ground(hovered).rgb(), ground(view->find(prefix + "0")).rgb()) << "a tint shows";
        view->screenshot(
            QStringLiteral("profile_editor_hover_") + QString::fromUtf8(c.name).replace(' ', '_'));
        view->hoverAway();
    }
}

// A dialog opened with a click shows the mark where it opens, the first time
// and every time after.
TEST_F(OneGoldMark, ADialogOpenedWithAClickShowsTheMarkWhereItOpensEveryTime)
{
    const struct {
        const char* name;
        const char* dialog;
        const char* stop;
        bool closeWithCancel;
    } cases[] = {
        {"destructive dialog",
            "AppDialog { objectName: \"theDialog\"; title: \"Supprimer ?\"; acceptText: "
            "\"Supprimer\"; destructive: true }",
            "dialogCancel", true},
        {"report dialog",
            "ItemDetailReportDialog { objectName: \"theDialog\"; itemId: \"m1\"; itemTitle: \"Un\" }",
            "reportReason0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view = test::QmlView::fromSource(
            QByteArray("import QtQuick\nimport Velmora\nFocusRegion {\n"
                       "    Rectangle { anchors.fill: parent; color: Theme.background }\n"
                       "    AppButton { objectName: \"opener\"; x: 80; y: 80; text: "
                       "\"Ouvrir\"; onClicked: theDialog.open() }\n    ") +
            QByteArray(c.dialog).replace(
                "objectName: \"theDialog\"", "id: theDialog; objectName: \"theDialog\"") +
            "\n}\n");
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            view->click(view->find(QStringLiteral("opener")));
            QObject* dialog = view->popup(QStringLiteral("theDialog"));
            WAIT_UNTIL(dialog->property("opened").toBool());
            const QString stopName = QString::fromLatin1(c.stop);
            WAIT_EQ(view->focusedName(), stopName);
            view->settle(300);
            QQuickItem* stop = view->find(stopName);
            EXPECT_TRUE(stop->property("focusMark").toBool());
            EXPECT_GT(goldPixels(view->window()->grabWindow(), stop, 0, palette::container, nullptr), 0);
            view->screenshot(QStringLiteral("mark_on_opening_%1_%2")
                                 .arg(QString::fromLatin1(c.name).replace(' ', '_'))
                                 .arg(opening));
            if (c.closeWithCancel)
                view->click(stop);
            else
                view->key(Qt::Key_Escape);
            WAIT_UNTIL(!dialog->property("visible").toBool());
        }
    }
}

// A selected chip with the keyboard focus still shows it: beside a selected
// chip without the focus, its inside is another colour.
TEST_F(OneGoldMark, ASelectedChipShowsTheFocus)
{
    view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppChip { objectName: "first"; x: 80; y: 80; text: "Séries"; selected: true }
    AppChip { objectName: "second"; x: 280; y: 80; text: "Séries"; selected: true }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* focused = view->find(QStringLiteral("first"));
    QQuickItem* other = view->find(QStringLiteral("second"));
    focused->forceActiveFocus(Qt::TabFocusReason);
    WAIT_UNTIL(focused->property("focusMark").toBool());
    view->settle(200);
    const QImage shot = view->window()->grabWindow();
    // Inside the 2 px border, clear of the label.
    const auto inside = [&](QQuickItem* chip) {
        const QRect r = sceneRect(chip);
        return QColor(shot.pixel(r.left() + 6, r.center().y()));
    };
    const QColor a = inside(focused), b = inside(other);
    const int distance =
        std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    EXPECT_GT(distance, 120) << a.name().toStdString() << " against " << b.name().toStdString();
    EXPECT_GT(goldPixels(shot, focused, 2, palette::background, nullptr), 0) << "its gold border";
    view->screenshot(QStringLiteral("selected_chip_focused"));
}

// A disabled button looks it: its label (or its gold) drawn faint.
TEST_F(OneGoldMark, ADisabledButtonLooksDisabled)
{
    view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "textOn"; x: 80; y: 80; variant: AppButton.Text; text: "Créer" }
    AppButton { objectName: "textOff"; x: 280; y: 80; variant: AppButton.Text; text: "Créer"; enabled: false }
    AppButton { objectName: "filledOn"; x: 80; y: 200; text: "Appliquer" }
    AppButton { objectName: "filledOff"; x: 280; y: 200; text: "Appliquer"; enabled: false }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    view->settle(200);
    const QImage shot = view->window()->grabWindow();
    const auto near = [&](const char* name, QRgb colour) {
        return test::pixelsNear(
            shot, sceneRect(view->find(QString::fromLatin1(name))), QColor::fromRgb(colour), 40);
    };
    // The first one holds the page's first focus: gold, else its plain text.
    EXPECT_GT(near("textOn", palette::text) + near("textOn", palette::gold), 10);
    EXPECT_EQ(near("textOff", palette::text) + near("textOff", palette::gold), 0);
    EXPECT_GT(near("filledOn", palette::gold), 200);
    EXPECT_EQ(near("filledOff", palette::gold), 0);
    view->screenshot(QStringLiteral("disabled_buttons"));
}

// The content request's row and its "Demander" button: the button holding
// the focus is the one gold mark; the row only lightens.
TEST_F(OneGoldMark, TheRequestButtonAloneIsGoldInItsRow)
{
    server.on("GET", "/api/mobile/requests/search",
        Reply::json(200,
            R"({"results":[{"tmdbId":7,"title":"Dune","type":"MOVIE","year":2021,"status":"MISSING"},)"
            R"({"tmdbId":8,"title":"Dune 2","type":"MOVIE","year":2024,"status":"MISSING"},)"
            R"({"tmdbId":9,"title":"Dune 3","type":"MOVIE","year":2026,"status":"MISSING"}]})"));
    store->entries[QStringLiteral("account_portal_auth_token")] = QStringLiteral("p0rtal");
    open(QStringLiteral("screens/account/ContentRequestScreen.qml"));
    WAIT_EQ(view->focusedName(), QStringLiteral("contentSearchField"));
    view->typeText(QStringLiteral("dune"));
    clock.advance(1000);
    WAIT_UNTIL(view->find(QStringLiteral("contentRequestButton1")) &&
        view->find(QStringLiteral("contentRequestButton1"))->isVisible());
    view->key(Qt::Key_Down);
    WAIT_EQ(view->focusedName(), QStringLiteral("contentRequestButton0"));
    view->settle(300);
    QQuickItem* button = view->find(QStringLiteral("contentRequestButton0"));
    QQuickItem* row = view->find(QStringLiteral("contentResult0"));
    const QImage shot = view->window()->grabWindow();
    EXPECT_GT(goldPixels(shot, button, 0, palette::container, nullptr), 0) << "the button shows the mark";
    EXPECT_EQ(goldPixels(shot, row, 12, palette::background, "contentRequestButton0"), 0)
        << "the row around it shows none";
    view->screenshot(QStringLiteral("content_request_one_mark"));
}

// The pointer resting on the account button: its tip "Compte" gives way to
// the menu it opened, whose last row it would cover.
TEST_F(OneGoldMark, TheAccountButtonsTipGivesWayToItsMenu)
{
    view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AccountPanelButton { x: 16; y: 600 }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* button = view->find(QStringLiteral("accountPanelButton"));
    view->hover(button);
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("Compte")));
    view->click(button);
    WAIT_UNTIL(view->popup(QStringLiteral("accountMenu"))->property("opened").toBool());
    view->settle(700); // longer than the tip's delay
    EXPECT_FALSE(view->visibleTexts().contains(QStringLiteral("Compte")));
    view->screenshot(QStringLiteral("account_menu_without_tip"));
}

} // namespace
