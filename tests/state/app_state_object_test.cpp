/*
 * Checks that QML code naming AppState twice gets one and the same object, and that this object
 * hands out the container registered through ProviderContainer::setInstance before the engine was
 * prepared.
 */
#include "app_bootstrap.h"
#include "state/app_state_object.h"
#include "state/provider_container.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

using namespace velmora;

TEST(AppState, qmlReachesTheProcessContainerThroughOneSingleton)
{
    ProviderContainer container;
    ProviderContainer::setInstance(&container);
    QQmlEngine engine;
    AppBootstrap::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Velmora\n"
                      "QtObject { property QtObject first: AppState; property QtObject second: AppState }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* state = qobject_cast<AppState*>(object->property("first").value<QObject*>());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->container(), &container);
    EXPECT_EQ(object->property("second").value<QObject*>(), state);
    // The container is a local of this test, so the process-wide pointer is cleared before it
    // dies.
    ProviderContainer::setInstance(nullptr);
}
