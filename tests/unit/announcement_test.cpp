/*
 * Checks how announcements and pages of them are read from JSON, including which malformed fields
 * are tolerated and which refuse the whole object. Each table starts from a valid base object, and
 * its rows change one thing with set, drop or a lambda before stating the expected outcome. Rows
 * that read successfully also carry a check on the resulting model. The page table builds its base
 * from the same announcement as the first table, so a change to that fixture affects both.
 */
#include "model_reading.h"

#include "models/announcement.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {
Json announcementJson()
{
    return Json::parse(R"({"id":"a1","title":"Nouveau","body":"Texte","important":true,"read":false,
        "imageUrl":"/i.jpg","mediaItemId":"m1","publishedAt":"2025-06-01T18:00:00Z","archivedAt":null})");
}
} // namespace

TEST(VelmoraAnnouncementFromJson, Table)
{
    // The flags and dates are lenient: a wrong type reads as false or as no date, so the text
    // "true" and the number 1 both give false. A missing body or a numeric imageUrl is a type
    // error instead.
    const std::vector<Row<VelmoraAnnouncement>> rows = {
        {"full", {}, Outcome::Reads,
            [](const VelmoraAnnouncement& a) {
                EXPECT_TRUE(a.important);
                EXPECT_FALSE(a.read);
                // The assertion must come before the dereferences below, since an empty optional
                // has no time to read.
                ASSERT_TRUE(a.publishedAt);
                EXPECT_EQ(a.publishedAt->timeSpec(), Qt::UTC); // not converted
                EXPECT_EQ(a.publishedAt->time(), QTime(18, 0));
                EXPECT_FALSE(a.archivedAt);
            }},
        {"important the text true", set("important", "true"), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_FALSE(a.important); }},
        {"important 1", set("important", 1), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_FALSE(a.important); }},
        {"read true", set("read", true), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_TRUE(a.read); }},
        {"read an object", set("read", Json::object()), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_FALSE(a.read); }},
        {"publishedAt demain", set("publishedAt", "demain"), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_FALSE(a.publishedAt); }},
        {"publishedAt a number", set("publishedAt", 20250601), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_FALSE(a.publishedAt); }},
        {"publishedAt local", set("publishedAt", "2025-06-01T18:00:00"), Outcome::Reads,
            [](const VelmoraAnnouncement& a) {
                ASSERT_TRUE(a.publishedAt);
                // Without an offset the text is taken as local time, so 18:00 holds whatever zone
                // the machine is in.
                EXPECT_EQ(a.publishedAt->timeSpec(), Qt::LocalTime);
                EXPECT_EQ(a.publishedAt->time(), QTime(18, 0));
            }},
        {"archivedAt set", set("archivedAt", "2025-07-01"), Outcome::Reads,
            [](const VelmoraAnnouncement& a) { EXPECT_TRUE(a.archivedAt); }},
        {"without body", drop("body"), Outcome::TypeError},
        {"imageUrl a number", set("imageUrl", 1), Outcome::TypeError},
    };
    runRows(announcementJson(), rows);
}

TEST(AnnouncementPageFromJson, Table)
{
    // Both entries have the id a1, and the first row still expects two: reading a page does not
    // merge duplicates.
    const Json base = {{"announcements", Json::array({announcementJson(), announcementJson()})},
        {"unreadCount", 2}, {"nextOffset", 20}};
    // Fractions are cut, not rounded: 2.9 gives 2. A missing nextOffset reads as empty, whereas a
    // missing unreadCount is a type error. One bad entry refuses the whole page, even when the
    // other is valid.
    const std::vector<Row<AnnouncementPage>> rows = {
        {"page", {}, Outcome::Reads,
            [](const AnnouncementPage& p) {
                EXPECT_EQ(p.announcements.size(), 2);
                EXPECT_EQ(p.unreadCount, 2);
                EXPECT_EQ(p.nextOffset, 20);
            }},
        {"unreadCount 2.0", set("unreadCount", 2.0), Outcome::Reads,
            [](const AnnouncementPage& p) { EXPECT_EQ(p.unreadCount, 2); }},
        {"unreadCount 2.9", set("unreadCount", 2.9), Outcome::Reads,
            [](const AnnouncementPage& p) { EXPECT_EQ(p.unreadCount, 2); }},
        {"without nextOffset", drop("nextOffset"), Outcome::Reads,
            [](const AnnouncementPage& p) { EXPECT_FALSE(p.nextOffset); }},
        {"nextOffset 40.0", set("nextOffset", 40.0), Outcome::Reads,
            [](const AnnouncementPage& p) { EXPECT_EQ(p.nextOffset, 40); }},
        {"without announcements", drop("announcements"), Outcome::TypeError},
        {"announcements null", set("announcements", nullptr), Outcome::TypeError},
        {"empty announcements", set("announcements", Json::array()), Outcome::Reads,
            [](const AnnouncementPage& p) { EXPECT_TRUE(p.announcements.isEmpty()); }},
        {"without unreadCount", drop("unreadCount"), Outcome::TypeError},
        {"unreadCount a text", set("unreadCount", "2"), Outcome::TypeError},
        {"one announcement without id", [](Json& j) { j["announcements"][1].erase("id"); },
            Outcome::TypeError},
        {"one announcement not an object", [](Json& j) { j["announcements"][0] = 1; }, Outcome::TypeError},
    };
    runRows(base, rows);
}
