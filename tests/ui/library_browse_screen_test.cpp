// The library page, the filmography and the media card in a real window
// against the scripted catalog server: a films-only library switching to its
// grouped grid, collection tiles, the administrator's button on hover and on
// focus, and the delete confirmation that opens on "Annuler".
#include "signed_in_view.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Default catalog of one film with status MATCHED and one series with an empty status, so a single
// payload covers both outcomes of the review badge and both placeholder icons. The adjacent
// literals join into one JSON string, and order counts: tests take the film as cards().at(0) and
// the series as cards().at(1).
const std::string kItems = R"({"items":[)"
                           R"({"id":"m1","type":"MOVIE","title":"Le Film","matchStatus":"MATCHED"},)"
                           R"({"id":"s1","type":"SERIES","title":"La Série","matchStatus":""}]})";

// Shared helpers for the tests below. Each test signs in, scripts its routes on the server, and
// only then opens a screen, so the answers are in place before the page asks for them. The item
// pointers handed out point into the live scene and are not owned here.
class LibraryScreens : public test::SignedInView {
protected:
    // Hides the base signIn, hence the qualified call. It also scripts the genre list, which
    // spares the tests from repeating that route.
    void signIn(const char* role)
    {
        SignedInView::signIn(QString::fromLatin1(role));
        server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[{"name":"Drame"}]})"));
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    QList<QQuickItem*> cards() { return view->findAll(QStringLiteral("mediaCard")); }
    // Searches one subtree, because names such as mediaCardAdminButton recur on every card and a
    // search of the whole window could not tell which card it hit. Returns the first match, or
    // nullptr if there is none; callers dereference the result directly, so the name has to exist
    // under that root.
    static QQuickItem* inside(QQuickItem* root, const QString& name)
    {
        for (QQuickItem* item : test::allItems(root)) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }
    int requests(const std::string& method, const std::string& path) { return count(method, path); }
};

} // namespace

TEST_F(LibraryScreens, FilmsOnlyLibrarySwitchesToTheGroupedGrid)
{
    signIn("USER");
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"lib1","name":"Films","itemCount":12,"movieCount":12,"seriesCount":0}]})"));
    // The answer depends on the query: with groupCollections it holds a film and two collections,
    // without it the flat item list. Collection tiles can therefore only come from a grouped
    // request.
    server.on("GET", "/api/library", [](const test::RecordedRequest& request) {
        if (request.query.find("groupCollections") != std::string::npos)
            return Reply::json(200,
                R"({"tiles":[{"id":"m1","type":"MOVIE","title":"Le Film","matchStatus":"MATCHED"},)"
                R"({"kind":"collection","id":7,"name":"La Saga","movieIds":["m7","m8"]},)"
                R"({"kind":"collection","id":8,"name":"Vide","movieIds":[]}]})");
        return Reply::json(200, kItems);
    });
    open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
        {{"libraryId", "lib1"}, {"name", "Films"}});
    WAIT_UNTIL(shown("groupedGrid"));
    EXPECT_FALSE(shown("chipAll"));
    // find gives null when no such item exists, so both an absent button and a hidden one pass.
    EXPECT_FALSE(find("mediaCardAdminButton") && find("mediaCardAdminButton")->isVisible());
    QQuickItem* saga = nullptr;
    QQuickItem* empty = nullptr;
    // The grid makes its tiles as it lays out, after it shows.
    const auto findTiles = [&] {
        // The wait runs this lambda repeatedly, so both pointers are cleared first and a tile seen
        // in an earlier pass is never kept.
        saga = empty = nullptr;
        for (QQuickItem* tile : view->findAll(QStringLiteral("collectionTile"))) {
            if (!tile->isVisible())
                continue;
            // The conditional below picks which pointer to assign: "La Saga" fills saga and any
            // other name fills empty. A third collection in the payload would land in empty too.
            const QString name = inside(tile, "collectionName")->property("text").toString();
            (name == "La Saga" ? saga : empty) = tile;
        }
        return saga && empty;
    };
    WAIT_UNTIL(findTiles());
    // The count comes from movieIds: m7 and m8 give "2".
    EXPECT_EQ(inside(saga, "collectionCount")->property("text").toString(), "2");
    view->screenshot(QStringLiteral("library_grouped_wide"));

    // A collection without films does nothing; the saga opens its first film.
    view->click(empty);
    // There is no event to wait for when nothing should happen, so the scene gets time to react
    // before the location is checked to be unchanged.
    view->settle();
    EXPECT_EQ(router->location(), "/");
    view->click(saga);
    WAIT_UNTIL(router->location() == "/item/m7");
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(LibraryScreens, AdminButtonShowsOnHoverAndFocusAndDeleteOpensOnCancel)
{
    signIn("ADMIN");
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"lib1","name":"Mixte","itemCount":2,"movieCount":1,"seriesCount":1}]})"));
    server.on("GET", "/api/library", Reply::json(200, kItems));
    // Scripted although the test expects no such call: a deletion sent by mistake would succeed
    // and show up in the count at the end.
    server.on("DELETE", "/api/items/m1", Reply::empty(204));
    open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
        {{"libraryId", "lib1"}, {"name", "Mixte"}});
    WAIT_UNTIL(cards().size() == 2);
    EXPECT_TRUE(shown("chipAll"));
    QQuickItem* film = cards().at(0);
    QQuickItem* show = cards().at(1);
    EXPECT_FALSE(inside(film, "mediaCardReviewBadge")->isVisible()); // MATCHED
    EXPECT_TRUE(inside(show, "mediaCardReviewBadge")->isVisible()); // empty status
    EXPECT_EQ(inside(show, "mediaCardPlaceholderIcon")->property("name").toString(), "tv");
    EXPECT_EQ(inside(film, "mediaCardPlaceholderIcon")->property("name").toString(), "movie");

    // The page opens on its first card, which shows its button; the second
    // one shows it while hovered only.
    QQuickItem* button = inside(film, "mediaCardAdminButton");
    // The test has not set any focus yet, so this also proves that the page itself focuses its
    // first card.
    WAIT_UNTIL(film->hasActiveFocus() && button->isVisible());
    QQuickItem* showButton = inside(show, "mediaCardAdminButton");
    EXPECT_FALSE(showButton->isVisible());
    view->hoverAway();
    // The second card has no focus at this point, so only the pointer can make its button appear.
    view->hover(show);
    WAIT_UNTIL(showButton->isVisible());
    view->hoverAway();
    WAIT_UNTIL(!showButton->isVisible());

    // The Tab reason makes this count as keyboard focus, as if the user had tabbed to the card.
    film->forceActiveFocus(Qt::TabFocusReason);
    WAIT_UNTIL(button->isVisible());
    view->screenshot(QStringLiteral("library_card_focused_admin"));

    // Menu key opens the sheet; the last entry asks before deleting.
    view->key(Qt::Key_Menu);
    WAIT_UNTIL(shown("cardDelete"));
    view->screenshot(QStringLiteral("library_card_sheet"));
    find("cardDelete")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("mediaCardDeleteDialog") || shown("dialogCancel"));
    // Return goes to whatever holds the focus, so the key must not be pressed before the cancel
    // button has it.
    WAIT_UNTIL(view->focusedName() == "dialogCancel");
    view->screenshot(QStringLiteral("library_delete_dialog"));
    // A held Return must cancel and go no further: afterwards the dialog is gone, it has not
    // opened again, and no DELETE was sent.
    view->holdKey(Qt::Key_Return, 5);
    view->settle(200);
    EXPECT_EQ(requests("DELETE", "/api/items/m1"), 0);
    EXPECT_FALSE(shown("dialogCancel"));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(LibraryScreens, NonAdministratorNeverSeesTheButton)
{
    signIn("USER");
    server.on("GET", "/api/libraries", Reply::json(200, R"({"libraries":[]})"));
    server.on("GET", "/api/library", Reply::json(200, kItems));
    open(QStringLiteral("screens/catalog/ActorFilmographyScreen.qml"), {{"name", "Léa Seydoux"}});
    WAIT_UNTIL(cards().size() == 2);
    QQuickItem* film = cards().at(0);
    // Hover and focus, the two things that reveal the button to an administrator, are applied
    // together here.
    view->hover(film);
    film->forceActiveFocus(Qt::TabFocusReason);
    view->settle(200);
    EXPECT_FALSE(inside(film, "mediaCardAdminButton")->isVisible());
    // The Menu key is a second way to the sheet, so hiding the button is not enough; the key must
    // do nothing for this role as well.
    view->key(Qt::Key_Menu);
    view->settle();
    EXPECT_FALSE(shown("cardDelete"));
    for (const auto& request : server.requests()) {
        if (request.path == "/api/library") {
            // The name travels form-encoded: é is the UTF-8 bytes C3 A9, hence %C3%A9, and the
            // space becomes a plus sign. The cards seen earlier guarantee that at least one
            // request was recorded.
            EXPECT_NE(request.query.find("actor=L%C3%A9a+Seydoux"), std::string::npos) << request.query;
        }
    }
    view->screenshot(QStringLiteral("actor_filmography_narrow"));
}

TEST_F(LibraryScreens, EmptyFilmographyText)
{
    signIn("USER");
    server.on("GET", "/api/library", Reply::json(200, R"({"items":[]})"));
    open(QStringLiteral("screens/catalog/ActorFilmographyScreen.qml"), {{"name", "Personne"}}, {560, 720});
    WAIT_UNTIL(shown("filmographyEmpty"));
    EXPECT_EQ(find("filmographyEmpty")->property("text").toString(),
        "Rien dans ta bibliothèque avec cette personne.");
}

// The metadata editor from the third card's menu: Escape keeps what was
// typed, "Annuler" closes it, and the focus goes back to that card; a saved
// edit reloads the lists once.
TEST_F(LibraryScreens, EditorFromACardKeepsTheEditAndReturnsToItsCard)
{
    signIn("ADMIN");
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"lib1","name":"Mixte","itemCount":3,"movieCount":2,"seriesCount":1}]})"));
    server.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[{"id":"m1","type":"MOVIE","title":"Un","matchStatus":"MATCHED"},)"
            R"({"id":"s2","type":"SERIES","title":"Deux","matchStatus":"MATCHED"},)"
            R"({"id":"m3","type":"MOVIE","title":"Trois","matchStatus":"MATCHED"}]})"));
    server.on("PATCH", "/api/items/m3", Reply::empty(204));
    server.on("GET", "/api/library/m3",
        Reply::json(200, R"({"id":"m3","type":"MOVIE","title":"Trois II","matchStatus":"MATCHED"})"));
    open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
        {{"libraryId", "lib1"}, {"name", "Mixte"}});
    WAIT_UNTIL(cards().size() == 3);
    // This pointer is used to the end of the test, so the card must remain the same item through
    // the list reload after saving.
    QQuickItem* third = cards().at(2);
    third->forceActiveFocus(Qt::TabFocusReason);
    // Sends the Menu key to the focused item, so the third card must have the focus before each
    // call. It returns once the title field has the focus and typing can start.
    const auto openEditor = [&] {
        view->key(Qt::Key_Menu);
        WAIT_UNTIL(shown("cardEdit"));
        view->settle(300);
        find("cardEdit")->forceActiveFocus(Qt::TabFocusReason);
        view->key(Qt::Key_Return);
        WAIT_UNTIL(view->focusedName() == "editTitleField");
    };
    openEditor();
    // End puts the caret behind the existing title, so "Trois" plus " II" gives "Trois II".
    view->key(Qt::Key_End);
    view->typeText(QStringLiteral(" II"));
    view->key(Qt::Key_Escape);
    view->settle(300);
    // Stops the test here if Escape closed the dialog, since the next lines dereference items
    // inside it.
    ASSERT_TRUE(shown("editMetadataDialog"));
    EXPECT_EQ(find("editTitleField")->property("text").toString(), "Trois II");
    find("editCancel")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!find("editMetadataDialog"));
    WAIT_UNTIL(third->hasActiveFocus());

    // Saved: one PATCH, then the lists read once more each.
    const int listReads = requests("GET", "/api/library");
    const int summaryReads = requests("GET", "/api/libraries");
    openEditor();
    view->key(Qt::Key_End);
    view->typeText(QStringLiteral(" II"));
    find("editSave")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!find("editMetadataDialog"));
    WAIT_UNTIL(requests("GET", "/api/library") == listReads + 1);
    // The wait above ends at the first reload; this extra time lets a second one arrive and break
    // the equality below.
    view->settle(500);
    // This is the total for the whole test, so it also shows that the cancelled edit sent nothing.
    EXPECT_EQ(requests("PATCH", "/api/items/m3"), 1);
    EXPECT_EQ(requests("GET", "/api/library"), listReads + 1);
    EXPECT_LE(requests("GET", "/api/libraries"), summaryReads + 1);
    WAIT_UNTIL(third->hasActiveFocus());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// The administrator's button is a stop of the card: Up from the card reaches
// it, Enter opens its sheet with the mark on its first row, and Down from it
// comes back to the card.
TEST_F(LibraryScreens, UpFromACardReachesItsAdministratorButton)
{
    signIn("ADMIN");
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"lib1","name":"Mixte","itemCount":3,"movieCount":2,"seriesCount":1}]})"));
    server.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[{"id":"m1","type":"MOVIE","title":"Un","matchStatus":"MATCHED"},)"
            R"({"id":"m2","type":"MOVIE","title":"Deux","matchStatus":"MATCHED"},)"
            R"({"id":"s1","type":"SERIES","title":"Trois","matchStatus":"MATCHED"}]})"));
    open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
        {{"libraryId", "lib1"}, {"name", "Mixte"}});
    WAIT_UNTIL(cards().size() == 3);
    QQuickItem* card = cards().at(1);
    card->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* button = inside(card, "mediaCardAdminButton");
    WAIT_UNTIL(button->isVisible());
    view->key(Qt::Key_Up);
    // Compares pointers rather than names, because the other cards have a button of the same name.
    EXPECT_EQ(view->focused(), button);
    EXPECT_TRUE(button->property("focusMark").toBool());
    view->screenshot(QStringLiteral("library_card_admin_button_focused"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focused(), card);
    view->key(Qt::Key_Up);
    // Return acts on the focused item, so the test stops here unless that is the button.
    ASSERT_EQ(view->focused(), button);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find("cardRefresh") && find("cardRefresh")->isVisible());
    WAIT_UNTIL(view->focusedName() == "cardRefresh");
    EXPECT_TRUE(find("cardRefresh")->property("focusMark").toBool());
    QTest::qWait(300);
    view->screenshot(QStringLiteral("library_card_admin_sheet_from_button"));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}
