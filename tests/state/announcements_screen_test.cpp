// The announcements page's state against the scripted catalog server: older
// pages, a read, and a change of client while a page is on its way.
#include "memory_key_store.h"
#include "run_task.h"
#include "screens/home/announcements_screen.h"
#include "scripted_server.h"
#include "state/announcements.h"
#include "state/app_state.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// The page's state is started in the constructor against two scripted pages, so a test begins with
// the first page already asked for and waits until it has loaded. The server address goes through
// an environment variable, which belongs to the whole process and has to be put back afterwards.
class AnnouncementsPage : public ::testing::Test {
protected:
    AnnouncementsPage()
    {
        // Read before it is overwritten, so that the destructor can restore it.
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        // The second page repeats a1 and reports 9 unread instead of 2. The repeat shows whether
        // an entry already listed is added twice, and the 9 shows which page the heading takes its
        // count from. A query other than offset=20 gets the first page.
        server.on("GET", "/api/announcements", [this](const test::RecordedRequest& r) {
            if (r.query == "offset=20") {
                Reply reply = Reply::json(200,
                    R"({"announcements":[{"id":"a1","title":"A","body":""},{"id":"a2","title":"B","body":""}],)"
                    R"("unreadCount":9,"nextOffset":40})");
                if (slowSecondPage)
                    reply.after(std::chrono::milliseconds(400));
                return reply;
            }
            return Reply::json(200,
                R"({"announcements":[{"id":"a1","title":"A","body":""}],"unreadCount":2,"nextOffset":20})");
        });
        // Last, because the address, the token and the route must be in place before the state
        // asks for its first page.
        state.start(container);
    }
    ~AnnouncementsPage() override
    {
        // A null value means that the variable was not set at all. It is then removed, not set to
        // an empty text, which other code could tell apart.
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }
    QStringList ids() const
    {
        QStringList ids;
        for (const auto& a : state.shownEntries())
            ids << a.id;
        return ids;
    }
    // Adds 1 for each request whose path and query both match. The server's list is not cleared
    // here, so callers compare with an earlier count or expect a running total.
    std::size_t pageRequests(const std::string& query)
    {
        std::size_t n = 0;
        for (const auto& r : server.requests())
            n += r.path == "/api/announcements" && r.query == query;
        return n;
    }

    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    AnnouncementsState state;
    // Read by the route's handler while the test changes it, hence atomic.
    std::atomic<bool> slowSecondPage = false;

private:
    QByteArray previousUrl_;
};

TEST_F(AnnouncementsPage, OlderPagesAppendOnceAndAReadStartsOverFromTheFirst)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.entries()->loading(); }));
    EXPECT_EQ(ids(), QStringList({"a1"}));
    EXPECT_EQ(state.nextOffset(), 20);
    EXPECT_EQ(state.heading(), "2 annonce(s) non lue(s)");

    state.loadMore();
    EXPECT_TRUE(state.loadingMore());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loadingMore(); }));
    // Page two brought a1 and a2, and a1 was already shown, so just a2 is appended.
    EXPECT_EQ(ids(), QStringList({"a1", "a2"}));
    EXPECT_EQ(state.nextOffset(), 40);
    EXPECT_EQ(state.heading(), "2 annonce(s) non lue(s)"); // the count of the first page

    // Taken before the dialog closes, so that the wait at the end can recognise a new request for
    // the first page.
    const std::size_t firstPages = pageRequests("offset=0");
    state.detailClosed(false); // "Fermer": nothing changes
    EXPECT_EQ(ids(), QStringList({"a1", "a2"}));
    state.detailClosed(true);
    // Checked without waiting: the older pages go at once and the first page stays on show while
    // it is asked for again. The next offset goes back from 40 to 20 with them.
    EXPECT_EQ(ids(), QStringList({"a1"}));
    EXPECT_EQ(state.nextOffset(), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageRequests("offset=0") > firstPages; }));
}

TEST_F(AnnouncementsPage, AClientChangeDropsTheOlderPagesAndALatePage)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.entries()->loading(); }));
    state.loadMore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loadingMore(); }));
    ASSERT_EQ(ids(), QStringList({"a1", "a2"}));

    // From here the second page takes 400 ms, which leaves time to change the client while it is
    // on its way.
    slowSecondPage = true;
    container.invalidate(clientProvider);
    // The drop happens with the invalidation itself, before a new answer can have come in.
    EXPECT_EQ(ids(), QStringList({"a1"}));
    EXPECT_EQ(state.nextOffset(), 20);

    // A page asked with the earlier client arrives after the change: dropped.
    state.loadMore();
    // Two, because the loadMore() at the start of the test was the first. The request must have
    // reached the server before the client changes, or there would be no late page to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageRequests("offset=20") == 2; }));
    container.invalidate(clientProvider);
    // The flag falls at once, without waiting for the dropped page, so the list can be extended
    // again.
    EXPECT_FALSE(state.loadingMore());
    // Longer than the 400 ms delay: the late page has arrived by now, and had it been accepted, a2
    // would be listed.
    QTest::qWait(700);
    EXPECT_EQ(ids(), QStringList({"a1"}));
    EXPECT_FALSE(state.loadingMore());
}

// "J’ai lu": a saved read closes the dialog, a refused one says so and lets
// it be tried again; once the dialog is closed, neither answer changes it.
TEST_F(AnnouncementsPage, MarkingReadClosesOrSaysSoAndAClosedDialogIgnoresTheAnswer)
{
    // Of the four combinations, one emits markedRead: accepted while the dialog is open. Refused
    // while open gives the error text; with the dialog already closed, both outcomes leave the
    // signal and the text untouched.
    const struct {
        int status;
        bool closedBefore;
        bool closes;
        const char* errorText;
    } cases[] = {
        {204, false, true, ""},
        {500, false, false, "Lecture non enregistrée. Réessaie."},
        {204, true, false, ""},
        {500, true, false, ""},
    };
    for (const auto& c : cases) {
        const std::string path = "/api/announcements/a1/read";
        Reply reply = c.status == 204 ? Reply::empty(204) : Reply::json(c.status, R"({"error":"non"})");
        // The 150 ms keep the answer away until the second press and the possible cancel have
        // happened.
        server.on("POST", path, reply.after(std::chrono::milliseconds(150)));
        AnnouncementDetailState detail;
        detail.start(container);
        VelmoraAnnouncement announcement;
        announcement.id = QStringLiteral("a1");
        detail.setAnnouncement(announcement);
        QSignalSpy closed(&detail, &AnnouncementDetailState::markedRead);
        const auto reads = [&] {
            std::size_t n = 0;
            for (const auto& r : server.requests())
                n += r.method == "POST" && r.path == path;
            return n;
        };
        // The request log runs on across the rows, so each row counts from its own starting point.
        const std::size_t before = reads();

        detail.markRead();
        EXPECT_TRUE(detail.saving()) << c.status;
        detail.markRead(); // pressed twice: one request
        if (c.closedBefore)
            detail.cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !detail.saving(); })) << c.status;
        EXPECT_EQ(reads(), before + 1) << c.status;
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0) << c.status << c.closedBefore;
        EXPECT_EQ(detail.errorText(), QString::fromUtf8(c.errorText)) << c.status << c.closedBefore;
    }
}

} // namespace
