#include "app_bootstrap.h"
#include "router.h"
#include "router_args.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using velmora::Router;
using velmora::TokenState;

namespace {

class RouterStackView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Router::Sources sources;
        sources.session = [this] { return session; };
        sources.elapsedMs = [this] { return now; };
        router = std::make_unique<Router>(std::move(sources));

        velmora::AppBootstrap::prepareEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Velmora/widgets/RouterStack.qml")));
        QObject* object = component.createWithInitialProperties({{"router", QVariant::fromValue(router.get())}});
        ASSERT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        ASSERT_TRUE(root);
        window.resize(640, 360);
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QQuickItem* stackView() const { return root->property("stackView").value<QQuickItem*>(); }
    QQuickItem* shown() const { return stackView()->property("currentItem").value<QQuickItem*>(); }
    int depth() const { return stackView()->property("depth").toInt(); }
    bool settled() const { return !stackView()->property("busy").toBool(); }
    QString placeholderText() const
    {
        auto* text = shown() ? shown()->findChild<QQuickItem*>("placeholderPath") : nullptr;
        return text ? text->property("text").toString() : QString();
    }

    // Signed in, the splash over, a profile chosen: home is shown.
    QQuickItem* openHome()
    {
        now = 4000;
        router->refresh();
        EXPECT_EQ(router->location(), "/profiles");
        session.profileSelected = true;
        EXPECT_TRUE(router->replace("/"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return settled(); }));
        EXPECT_EQ(depth(), 1);
        return shown();
    }

    velmora::SessionSnapshot session{TokenState::Present, false, false, true};
    qint64 now = 0;
    std::unique_ptr<Router> router;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(RouterStackView, ShowsAPushedRouteAndPopsBack)
{
    EXPECT_EQ(depth(), 1) << "the splash";
    QQuickItem* home = openHome();
    ASSERT_TRUE(home);

    ASSERT_TRUE(router->push("/admin")); // its screen is not built yet
    QTRY_VERIFY(settled());
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(placeholderText(), "/admin");

    ASSERT_TRUE(router->pop());
    QTRY_VERIFY(settled());
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(shown(), home);
}

TEST_F(RouterStackView, ShowsAndRemovesThePlayerWithoutTransition)
{
    QQuickItem* home = openHome();
    velmora::PlayerRouteArgs request;
    request.streamUrl = "/stream/1";
    request.title = "Film";
    ASSERT_TRUE(router->push("/player", QVariant::fromValue(request)));
    EXPECT_TRUE(settled());
    EXPECT_NE(shown(), home);
    ASSERT_TRUE(router->pop());
    EXPECT_TRUE(settled());
    EXPECT_EQ(shown(), home);
}

} // namespace
