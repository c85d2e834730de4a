// The "/player" route in the real router stack: the player is chosen after the
// route's first frame, so a route popped before that frame never makes an
// engine; one left in place gets the player with the request unchanged.
#include "fake_clock.h"
#include "fake_video_engine.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "shell/router.h"
#include "platform/video_engine.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "state/provider_container.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::FakeVideoEngine;

namespace {

class PlayerRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        overrideKeyStore(container, std::make_shared<test::MemoryKeyStore>());
        ProviderContainer::setInstance(&container);
        // Counted as they are made: a fake engine leaves the list when deleted.
        platform::setVideoEngineFactory([this] {
            ++enginesMade;
            return std::make_unique<FakeVideoEngine>();
        });
        Router::Sources sources;
        sources.session = [this] { return session; };
        sources.clock = &clock;
        router = std::make_unique<Router>(std::move(sources));
        view = std::make_unique<test::QmlView>(QStringLiteral("widgets/RouterStack.qml"),
            QVariantMap{{"router", QVariant::fromValue(router.get())}});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        clock.advance(4000);
        session.profileSelected = true;
        ASSERT_TRUE(router->replace("/"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return settled(); }));
    }
    void TearDown() override
    {
        view.reset();
        QTest::qWait(50);
        platform::setVideoEngineFactory({});
        ProviderContainer::setInstance(nullptr);
    }

    QQuickItem* stackView() const { return view->root()->property("stackView").value<QQuickItem*>(); }
    bool settled() const { return !stackView()->property("busy").toBool(); }
    // Lets the window draw a few frames.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            view->window()->update();
            QTest::qWait(30);
        }
    }

    static PlayerRouteArgs request()
    {
        PlayerRouteArgs args;
        args.title = QStringLiteral("Film A");
        args.streamUrl = QStringLiteral("/api/stream/film-a");
        args.mediaItemId = QStringLiteral("film-a");
        args.startPositionSeconds = 42;
        return args;
    }

    ProviderContainer container;
    test::FakeClock clock;
    int enginesMade = 0;
    SessionSnapshot session{TokenState::Present, false, false, true};
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;
};

TEST_F(PlayerRoute, PoppedBeforeTheFirstFrameMakesNoEngine)
{
    ASSERT_TRUE(router->push("/player", QVariant::fromValue(request())));
    ASSERT_TRUE(router->pop());
    frames(10);
    EXPECT_EQ(enginesMade, 0);
    EXPECT_FALSE(view->find(QStringLiteral("legacyPlayerScreen")));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// A frame the render thread finished while the page was pushed is reported
// through the event queue, so only after the pop, when the page has left the
// window: it is not the page's first frame.
TEST_F(PlayerRoute, PoppedWithAFrameStillToBeReportedMakesNoEngine)
{
    ASSERT_TRUE(router->push("/player", QVariant::fromValue(request())));
    emit view->window()->frameSwapped();
    ASSERT_TRUE(router->pop());
    frames(10);
    EXPECT_EQ(enginesMade, 0);
    EXPECT_FALSE(view->find(QStringLiteral("legacyPlayerScreen")));
}

TEST_F(PlayerRoute, AfterTheFirstFrameThePlayerGetsTheRequestUnchanged)
{
    ASSERT_TRUE(router->push("/player", QVariant::fromValue(request())));
    ASSERT_TRUE(QTest::qWaitFor([this] { return enginesMade == 1; }));
    QQuickItem* player = view->find(QStringLiteral("legacyPlayerScreen"));
    ASSERT_TRUE(player);
    const auto args = player->property("playerArgs").value<PlayerRouteArgs>();
    EXPECT_EQ(args.title, QStringLiteral("Film A"));
    EXPECT_EQ(args.mediaItemId, QStringLiteral("film-a"));
    EXPECT_EQ(args.startPositionSeconds, 42);
    ASSERT_TRUE(router->pop());
    frames(3);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_FALSE(view->find(QStringLiteral("legacyPlayerScreen")));
}

} // namespace
