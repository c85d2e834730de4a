// The announcements page's rules: one place per id, where the next page
// starts, and the dialog's arrow scrolling.
#include "screens/home/announcements_screen.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

VelmoraAnnouncement announcement(QString id)
{
    VelmoraAnnouncement a;
    a.id = id;
    a.title = "Annonce " + id;
    return a;
}

QStringList idsOf(const QList<VelmoraAnnouncement>& list)
{
    QStringList ids;
    for (const auto& a : list)
        ids << a.id;
    return ids;
}

TEST(AnnouncementsPaging, EachIdOnceAndTheNextOffset)
{
    const QList<VelmoraAnnouncement> first = {announcement("a"), announcement("b")};
    const QList<VelmoraAnnouncement> further = {announcement("b"), announcement("c"), announcement("c")};
    EXPECT_EQ(idsOf(announcementEntries(first, further)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(idsOf(announcementEntries({}, {})), QStringList());

    AnnouncementPage page;
    page.nextOffset = 20;
    EXPECT_EQ(announcementsNextOffset(page, false, std::nullopt), 20);
    EXPECT_EQ(announcementsNextOffset(page, true, 40), 40);
    EXPECT_EQ(announcementsNextOffset(page, true, std::nullopt), std::nullopt); // the last page came
    page.nextOffset.reset();
    EXPECT_EQ(announcementsNextOffset(page, false, 40), std::nullopt);

    EXPECT_EQ(unreadHeading(3), "3 annonce(s) non lue(s)");
}

TEST(AnnouncementScroll, ArrowsMoveWithinTheRangeAndPassOnAtTheEnds)
{
    const struct {
        int key;
        double position, content, view;
        std::optional<double> target;
    } cases[] = {
        {Qt::Key_Down, 0, 1000, 400, 120},
        {Qt::Key_Down, 550, 1000, 400, 600}, // clamped to the end
        {Qt::Key_Down, 600, 1000, 400, std::nullopt}, // at the end: passes on
        {Qt::Key_Up, 0, 1000, 400, std::nullopt}, // at the top: passes on
        {Qt::Key_Up, 100, 1000, 400, 0},
        {Qt::Key_Down, 0, 300, 400, std::nullopt}, // fits without scrolling
        {Qt::Key_Left, 100, 1000, 400, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcementScrollTarget(c.key, c.position, c.content, c.view), c.target)
            << c.key << " " << c.position;
}

} // namespace
