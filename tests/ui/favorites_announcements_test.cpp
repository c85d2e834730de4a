// The favorites and announcements pages in a real window against the
// scripted catalog server, driven with the keyboard and the mouse.
#include "shell/router_args.h"
#include "signed_in_view.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// The server's answer: the list at `items`.
const char* favoritesJson = R"({"items":[
  {"kind":"ITEM","id":"m1","type":"MOVIE","title":"Heat"},
  {"kind":"ITEM","id":"m2","type":"MOVIE","title":"Ronin"},
  {"kind":"EPISODE","id":"e1","mediaItemId":"s1","seriesTitle":"Dark","seasonNumber":1,
   "episodeNumber":2,"episodeName":"Mensonges","streamUrl":"/stream/e1"}
]})";

class CatalogPages : public test::SignedInView {
protected:
    CatalogPages() { signIn(); }

    void open(const QString& path) { SignedInView::open(path); }
    // Moves the focus with Right until the named stop holds it.
    bool focusByRight(const QString& name, int tries = 12)
    {
        for (int i = 0; i < tries && view->focusedName() != name; ++i)
            view->key(Qt::Key_Right);
        return view->focusedName() == name;
    }
    std::size_t countOf(const std::string& method, const std::string& path)
    {
        return std::size_t(count(method, path));
    }
};

TEST_F(CatalogPages, AFavoriteCardOpensWithEnterAndARefusedRemovalComesBack)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, favoritesJson));
    // Refused a moment later, so that the card is seen gone before it comes back.
    server.on("DELETE", "/api/profiles/p1/favorites",
        Reply::json(500, R"({"error":"non"})").after(std::chrono::milliseconds(300)));
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteFilm1") != nullptr; }));
    const QStringList texts = view->visibleTexts();
    for (const char* text : {"Mes favoris", "Films", "Épisodes", "Heat", "Dark", "1 épisode favori"})
        EXPECT_TRUE(texts.contains(text)) << text;
    view->screenshot(QStringLiteral("favorites"));

    view->root()->forceActiveFocus();
    // The page gives its first card the focus by itself, before any key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteFilm0"; }));
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/item/m1");
    router->pop();

    // The remove button is a stop of its own; the card goes at once, then
    // comes back in its place with the snack bar.
    view->click(view->find("favoriteFilm0Remove"));
    EXPECT_FALSE(view->visibleTexts().contains("Heat"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleTexts().contains("Heat"); }));
    EXPECT_EQ(countOf("DELETE", "/api/profiles/p1/favorites"), 1u);
    EXPECT_EQ(view->find("favoriteFilm0")->property("titleText").toString(), "Heat");

    // The series card opens its episodes; Enter plays the episode.
    view->click(view->find("favoriteGroup0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteEpisode0") != nullptr; }));
    EXPECT_TRUE(view->visibleTexts().contains("S01E02"));
    view->screenshot(QStringLiteral("favorite_episodes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteEpisode0"; }));
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/player");
    const auto request = router->pages().last().extra.value<PlayerRouteArgs>();
    EXPECT_EQ(request.title, "Dark — S01E02 Mensonges");
    EXPECT_EQ(request.episodeId, "e1");
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

std::string pageJson(bool read, int unread, const char* next = "null")
{
    // Appended piece by piece: GCC 12 warns wrongly on a long chain of string additions.
    std::string json =
        R"({"announcements":[{"id":"a1","title":"Nouveautés de décembre","body":"Trois films ajoutés.",)";
    json += R"("important":true,"read":)";
    json += read ? "true" : "false";
    json += R"(}],"unreadCount":)";
    json += std::to_string(unread);
    json += R"(,"nextOffset":)";
    json += next;
    json += "}";
    return json;
}

TEST_F(CatalogPages, TheBellOpensThePageAndReadingMarksTheEntryRead)
{
    server.on("GET", "/api/announcements", [](const test::RecordedRequest& r) {
        if (r.query == "offset=20")
            return Reply::json(200,
                R"({"announcements":[{"id":"a1","title":"Nouveautés de décembre","body":"x"},)"
                R"({"id":"a2","title":"Maintenance","body":"y","read":true}],"unreadCount":1,"nextOffset":null})");
        return Reply::json(200, pageJson(false, 1, "20"));
    });
    server.on("POST", "/api/announcements/a1/read", Reply::empty(204));
    view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                     "FocusRegion { focus: true\n"
                                     "  AnnouncementsBell { x: 20; y: 20 } }\n",
        {200, 100});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_NE(view->find("announcementsBell"), nullptr);
    view->click(view->find("announcementsBell"));
    EXPECT_EQ(router->location(), "/announcements");

    open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("announcement0") != nullptr; }));
    EXPECT_TRUE(view->visibleTexts().contains("1 annonce(s) non lue(s)"));
    EXPECT_TRUE(view->visibleTexts().contains("Non lue"));

    // The older page: the repeated id once, then the paging button goes.
    view->click(view->find("announcementsMore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("announcement1") != nullptr; }));
    EXPECT_EQ(view->findAll("announcement0").size(), 1);
    EXPECT_EQ(view->find("announcement2"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->find("announcementsMore")->isVisible(); }));
    view->screenshot(QStringLiteral("announcements"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcement0"; }));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcementBody"; }));
    // The body fits: Down is not consumed and moves on to the buttons.
    view->key(Qt::Key_Down);
    EXPECT_NE(view->focusedName(), "announcementBody");
    view->screenshot(QStringLiteral("announcement_detail"));
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(true, 0)));
    ASSERT_TRUE(focusByRight("announcementRead"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleTexts().contains("Lue"); }));
    EXPECT_EQ(countOf("POST", "/api/announcements/a1/read"), 1u);
    EXPECT_TRUE(view->visibleTexts().contains("0 annonce(s) non lue(s)"));
    EXPECT_EQ(view->find("announcement1"), nullptr); // back to the first page
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

} // namespace
