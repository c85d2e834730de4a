// The texts and list rules of the console's reports, requests and
// notification panels.
#include "screens/admin/admin_reports_panel.h"
#include "screens/admin/admin_requests_panel.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velmora;

TEST(AdminPanelTexts, ReportDatesKeepTheirOffset)
{
    // Each label shows the wall clock written in the wire text, with no conversion to UTC or to
    // the machine's zone. 23:59 at -10:00 is already 09:59 on 1 January in UTC, yet the label must
    // stay on 31/12/2026.
    const struct {
        const char* wire;
        const char* shown;
    } cases[] = {
        {"2026-03-05T21:07:00+01:00", "05/03/2026 à 21h07"},
        {"2026-03-05T20:07:00Z", "05/03/2026 à 20h07"},
        {"2026-12-31T23:59:00-10:00", "31/12/2026 à 23h59"},
        {"2026-01-02T03:04:00+05:30", "02/01/2026 à 03h04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportDateLabel(QDateTime::fromString(c.wire, Qt::ISODate)), c.shown) << c.wire;
    // Zero takes the singular, as French does; the plural starts at 2.
    EXPECT_EQ(pendingReportsLabel(0), "0 signalement en attente");
    EXPECT_EQ(pendingReportsLabel(1), "1 signalement en attente");
    EXPECT_EQ(pendingReportsLabel(2), "2 signalements en attente");
}

TEST(AdminPanelTexts, StatusChangeRemovesOrReplaces)
{
    ContentRequestItem a;
    a.id = "a";
    a.status = "PENDING";
    ContentRequestItem b = a;
    b.id = "b";
    // A null statusOfA marks the cases where the new status no longer matches the filter, so a
    // leaves the list. An empty filter matches every status.
    const struct {
        const char* filter;
        const char* status;
        QStringList ids;
        const char* statusOfA;
    } cases[] = {
        {"PENDING", "APPROVED", {"b"}, nullptr},
        {"PENDING", "PENDING", {"a", "b"}, "PENDING"},
        {"", "APPROVED", {"a", "b"}, "APPROVED"},
        {"REJECTED", "FULFILLED", {"b"}, nullptr},
        {"FULFILLED", "FULFILLED", {"a", "b"}, "FULFILLED"},
    };
    for (const auto& c : cases) {
        // Only the item with the given id is held against the filter: b stays PENDING and stays
        // listed even under REJECTED.
        const auto after = requestsAfterChange({a, b}, "a", c.status, c.filter);
        QStringList ids;
        for (const auto& r : after)
            ids << r.id;
        EXPECT_EQ(ids, c.ids) << c.filter << " " << c.status;
        // Once a is removed, first() would be b, so the status is read only where a remains.
        if (c.statusOfA) {
            EXPECT_EQ(after.first().status, c.statusOfA);
        }
        EXPECT_EQ(after.last().status, "PENDING");
    }
}

TEST(AdminPanelTexts, MenusChipsAndMessages)
{
    QStringList labels;
    for (const auto& [value, label] : requestStatusMenu("PENDING"))
        labels << label;
    // The current status is left out of its own menu. An unknown status matches no entry, so all
    // four remain.
    EXPECT_EQ(labels, (QStringList{"Accepter", "Refuser", "Marquer disponible"}));
    EXPECT_EQ(requestStatusMenu("APPROVED").size(), 3);
    EXPECT_EQ(requestStatusMenu("SOMETHING").size(), 4);
    const auto chips = requestFilterChips();
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips.at(1).second, "Toutes");
    EXPECT_TRUE(chips.at(1).first.isEmpty());

    ContentRequestItem bare;
    bare.type = "MOVIE";
    // 00:30 at +01:00 is still 31 January in UTC; the line keeps the written day.
    bare.createdAt = QDateTime::fromString("2026-02-01T00:30:00+01:00", Qt::ISODate);
    EXPECT_EQ(bare.detailLine(), "Film · 01/02/2026");

    EXPECT_EQ(
        notificationSentText(1, 0), "Annonce enregistrée dans la cloche. Notification envoyée à 1 appareil.");
    // The part in brackets appears only when the second count is not zero.
    EXPECT_EQ(notificationSentText(3, 2),
        "Annonce enregistrée dans la cloche. Notification envoyée à 3 appareils (2 notification(s) non "
        "envoyée(s)).");
    EXPECT_EQ(notificationSentText(0, 1),
        "Annonce enregistrée dans la cloche. Notification envoyée à 0 appareil (1 notification(s) non "
        "envoyée(s)).");
}
