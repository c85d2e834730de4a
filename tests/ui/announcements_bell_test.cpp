// The announcements bell in a real window against the scripted catalog
// server: the badge follows the first page's unread count, and the bell opens
// the announcements page with the keyboard and the mouse.
#include "screens/catalog/announcements_bell.h"
#include "signed_in_view.h"
#include "state/announcements.h"
#include "state/app_state.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Checks the text of the unread badge, first as a plain function at its limits, where zero and
// negative counts give no text and 100 becomes "99+", then on the bell in a window. The window
// tests script the server's first page before open() creates the bell. To bring a later answer to
// the badge they replace the reply and invalidate the provider.
TEST(UnreadBadgeText, CountsUpTo99ThenCaps)
{
    const std::pair<qint64, QString> cases[] = {
        {0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto& [unread, text] : cases)
        EXPECT_EQ(unreadBadgeText(unread), text) << unread;
}

// The list holds one announcement whatever the count, so a badge showing 3 or 99+ must come from
// unreadCount and not from the number of items.
std::string pageJson(int unread)
{
    return R"({"announcements":[{"id":"a1","title":"Nouveautés","body":"…","important":false,"read":false}],)"
           R"("unreadCount":)" +
        std::to_string(unread) + R"(,"nextOffset":null})";
}

class AnnouncementsBell : public test::SignedInView {
protected:
    AnnouncementsBell() { signIn(); }

    // Puts showLabel into the QML source as a literal. The "before" button stands left of the
    // bell, so one press of the right arrow can lead to the bell.
    void open(bool showLabel)
    {
        view = test::QmlView::fromSource(
            QByteArrayLiteral("import QtQuick\nimport Velmora\n"
                              "FocusRegion { focus: true\n"
                              "  Rectangle { anchors.fill: parent; color: \"#0B0F1A\" }\n"
                              "  AppButton { objectName: \"before\"; x: 20; y: 20; text: \"Avant\" }\n"
                              "  AnnouncementsBell { x: 200; y: 20; showLabel: ") +
                (showLabel ? "true" : "false") + " }\n}\n",
            {400, 120});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        // Key presses need an item with the active focus to start from.
        view->root()->forceActiveFocus();
    }
    QQuickItem* badge() { return view->find(QStringLiteral("announcementsBadge")); }
};

TEST_F(AnnouncementsBell, BadgeFollowsTheUnreadCountAndKeepsItThroughAFailedReload)
{
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(3)));
    open(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge()->isVisible(); }));
    EXPECT_TRUE(view->visibleTexts().contains("3"));
    EXPECT_TRUE(view->visibleTexts().contains("Annonces"));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "announcementsBell");
    view->screenshot(QStringLiteral("announcements_bell"));

    server.on("GET", "/api/announcements", Reply::json(500, R"({"error":"boom"})"));
    container.invalidate(announcementsProvider);
    // The opening load and the failed reload make two requests. The server records a request
    // before the client has dealt with the answer, hence the settling time before the badge is
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }));
    view->settle(100);
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains("3"));

    // A good answer after the failure is taken up again, and a count of zero hides the badge.
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(0)));
    container.invalidate(announcementsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !badge()->isVisible(); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(AnnouncementsBell, OpensTheAnnouncementsPageWithEnterAndWithAClick)
{
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(150)));
    open(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge()->isVisible(); }));
    EXPECT_TRUE(view->visibleTexts().contains("99+"));
    // With showLabel false the bell leaves out its text, though the badge stays.
    EXPECT_FALSE(view->visibleTexts().contains("Annonces"));

    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "announcementsBell");
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/announcements");
    EXPECT_EQ(router->pages().size(), 2); // pushed: back returns to the bell's page

    // Without going back first, the location would already be the expected one and the click would
    // prove nothing.
    router->pop();
    view->click(view->find(QStringLiteral("announcementsBell")));
    EXPECT_EQ(router->location(), "/announcements");
}

} // namespace
