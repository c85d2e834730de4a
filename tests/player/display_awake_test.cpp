// The display kept awake: the freedesktop screen saver's inhibition against a
// small screen saver of ours on the test's private session bus, and a
// player holding it while the picture plays.
#include "platform/display_awake.h"
#include "wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Answers Inhibit with a new cookie and records every call.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint nextCookie = 41;

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(application, reason);
        return ++nextCookie;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// The fake answers on a connection of its own, so that the calls travel
// through the bus daemon as they would to a desktop's screen saver.
class ScreenSaverOnTheBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-screensaver")));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(bus->registerObject(
            QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        WAIT_UNTIL(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void TearDown() override
    {
        if (!bus)
            return;
        bus->unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        bus->unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
        bus.reset();
    }

    FakeScreenSaver saver;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(ScreenSaverOnTheBus, InhibitsWhileKeptAwakeAndReleasesWithItsCookie)
{
    const auto service = platform::createDisplayAwake();
    service->setKeptAwake(true);
    WAIT_EQ(saver.calls, QStringList{"Inhibit Velmora (Lecture vidéo)"});
    service->setKeptAwake(false);
    WAIT_EQ(saver.calls, (QStringList{"Inhibit Velmora (Lecture vidéo)", "UnInhibit 42"}));
    service->setKeptAwake(true);
    service->setKeptAwake(true);
    WAIT_EQ(saver.calls.size(), 3);
    service->setKeptAwake(false);
    WAIT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 43"));
}

TEST_F(ScreenSaverOnTheBus, AReleaseBeforeTheCookieCameIsDoneOnceItComes)
{
    const auto service = platform::createDisplayAwake();
    service->setKeptAwake(true);
    service->setKeptAwake(false); // before the answer
    WAIT_EQ(saver.calls, (QStringList{"Inhibit Velmora (Lecture vidéo)", "UnInhibit 42"}));
    QTest::qWait(100);
    EXPECT_EQ(saver.calls.size(), 2);
}

TEST_F(ScreenSaverOnTheBus, HoldsCountAcrossTwoPlayers)
{
    platform::DisplayAwake::setInstance(platform::createDisplayAwake());
    {
        platform::DisplayAwakeHold first;
        platform::DisplayAwakeHold second;
        first.set(true);
        second.set(true); // an episode change: both for a moment
        WAIT_EQ(saver.calls.size(), 1);
        first.set(false);
        QTest::qWait(100);
        EXPECT_EQ(saver.calls.size(), 1); // the second still holds it
    } // the second goes with its player
    WAIT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 42"));
    platform::DisplayAwake::setInstance(nullptr);
}

TEST(ScreenSaverAbsent, NothingFailsWithoutAScreenSaverOnTheBus)
{
    const auto service = platform::createDisplayAwake();
    service->setKeptAwake(true);
    QTest::qWait(200);
    service->setKeptAwake(false);
    QTest::qWait(100);
}

} // namespace

#include "display_awake_test.moc"
