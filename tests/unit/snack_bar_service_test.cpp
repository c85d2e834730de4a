// The snack bar queue: one message at a time, in order, each for its duration.
#include "widgets/snack_bar_service.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using velmora::SnackBarService;

TEST(SnackBarService, ShowsOneAtATimeInOrder)
{
    SnackBarService service;
    EXPECT_FALSE(service.showing());
    // An idle service shows the message within the call itself, so the second one waits. The
    // pending count leaves out the message on show, hence 1 and not 2.
    const int first = service.show(QStringLiteral("Premier"));
    const int second = service.show(QStringLiteral("Second"), 6000, QStringLiteral("Réessayer"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(service.showing());
    EXPECT_EQ(service.currentId(), first);
    EXPECT_EQ(service.text(), QStringLiteral("Premier"));
    EXPECT_EQ(service.pendingCount(), 1);

    service.hideCurrent();
    EXPECT_EQ(service.currentId(), second);
    EXPECT_EQ(service.actionText(), QStringLiteral("Réessayer"));

    QSignalSpy action(&service, &SnackBarService::actionTriggered);
    // Triggering the action reports the id of the message on show and also takes that message
    // away; with nothing left in the queue, the bar is empty.
    service.triggerAction();
    ASSERT_EQ(action.count(), 1);
    EXPECT_EQ(action.at(0).at(0).toInt(), second);
    EXPECT_FALSE(service.showing());
}

TEST(SnackBarService, MessageLeavesAfterItsDurationAndTheNextFollows)
{
    SnackBarService service;
    service.show(QStringLiteral("Court"), 20);
    service.show(QStringLiteral("Suivant"), 20);
    // The spy starts after both calls to show, so it sees only changes caused by the 20 ms
    // durations. The 5000 ms are a ceiling: each wait returns at the first change.
    QSignalSpy changed(&service, &SnackBarService::currentChanged);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(service.text(), QStringLiteral("Suivant"));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(service.showing());
}

TEST(SnackBarService, ClearDropsEverythingAndActionlessMessagesIgnoreTheAction)
{
    SnackBarService service;
    service.show(QStringLiteral("Sans action"));
    QSignalSpy action(&service, &SnackBarService::actionTriggered);
    service.triggerAction();
    EXPECT_EQ(action.count(), 0);
    EXPECT_TRUE(service.showing());
    // Queued behind the first message, so that clear has both a shown and a waiting one to drop.
    service.show(QStringLiteral("Autre"));
    service.clear();
    EXPECT_FALSE(service.showing());
    EXPECT_EQ(service.pendingCount(), 0);
}
