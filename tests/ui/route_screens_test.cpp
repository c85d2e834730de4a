// Every route's screen loads from the file the route table names (the
// placeholder stands in where a screen is not built yet); the router stack
// builds one page per route entry; the assembled root view shows the first page
// with the snack-bar host above it.
#include "app_bootstrap.h"
#include "fake_clock.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "shell/router.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "state/provider_container.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The extra each route needs, so that its screen gets real inputs.
QVariant extraFor(RouteExtra kind)
{
    // Each case returns, so the empty return after the switch is reached only by a value that
    // matches none of them.
    switch (kind) {
    case RouteExtra::None:
        return {};
    case RouteExtra::Library:
        return QVariant::fromValue(LibraryRouteArgs{QStringLiteral("Films"), std::nullopt});
    case RouteExtra::ActorName:
        return QStringLiteral("Léa Seydoux");
    case RouteExtra::Season:
        return QVariant::fromValue(SeasonRouteArgs{});
    case RouteExtra::Upcoming:
        return QVariant::fromValue(UpcomingRelease{});
    // Season and Upcoming travel as default-constructed values, whereas the player gets a stream
    // path and a title; its other fields keep their defaults.
    case RouteExtra::Player: {
        PlayerRouteArgs args;
        args.streamUrl = QStringLiteral("/stream/1");
        args.title = QStringLiteral("Film");
        return QVariant::fromValue(args);
    }
    }
    return {};
}

// The container is a member, so it is fully built before the constructor body installs it, and the
// destructor body clears the global pointer before the member is destroyed.
class RouteScreens : public ::testing::Test {
protected:
    RouteScreens()
    {
        // The key store is replaced before the container becomes the shared instance, so nobody
        // who reaches the container through that instance meets the store it had before.
        overrideKeyStore(container, std::make_shared<test::MemoryKeyStore>());
        ProviderContainer::setInstance(&container);
    }
    ~RouteScreens() override { ProviderContainer::setInstance(nullptr); }
    ProviderContainer container;
};

// Walks the whole route table and lets the presence of each screen's QML resource decide what to
// expect: the real screen with the page's own arguments, or the placeholder showing the path.
TEST_F(RouteScreens, EveryRouteLoadsItsScreenOrThePlaceholder)
{
    // Patterns whose real screen was loaded. The two checks after the loop read it, so a build
    // where each route fell back to the placeholder would not pass.
    QStringList built;
    for (const RouteDefinition& route : routeTable()) {
        if (route.screen.isEmpty())
            continue; // never shown: always redirected away
        EXPECT_TRUE(route.screen.startsWith("screens/")) << route.screen.toStdString();
        RoutePage page;
        // The loop variable is a reference, so this points at the table's own entry and not at a
        // copy that ends with the iteration.
        page.route = &route;
        page.path = route.pattern;
        // Each segment that starts with a colon becomes a parameter: "/a/:id" splits into "", "a"
        // and ":id", and only the last adds an entry, "id" with the value "id-1". The path itself
        // keeps the raw pattern.
        for (const QString& segment : route.pattern.split('/')) {
            if (segment.startsWith(':'))
                page.params.insert(segment.mid(1), QStringLiteral("id-1"));
        }
        page.extra = extraFor(route.extra);
        const QVariantMap shown = page.toVariant();
        const bool exists = QFile::exists(":/Velmora/" + route.screen);
        // The page must report a source exactly when the resource exists; an empty source stands
        // for the placeholder.
        EXPECT_EQ(shown.value("source").toString().isEmpty(), !exists) << route.pattern.toStdString();
        const QString file = exists ? route.screen : QStringLiteral("widgets/PlaceholderPage.qml");
        const QVariantMap args = exists ? shown.value("args").toMap() : QVariantMap{{"path", page.path}};
        test::QmlView view(file, args, {1280, 720});
        // A fatal check, since the lines below use the view: one screen that fails to load ends
        // the loop for the routes after it too.
        ASSERT_TRUE(view.ok()) << route.pattern.toStdString() << "\n" << view.errors().toStdString();
        // Runs the event loop briefly, so that warnings raised by work queued during loading are
        // in the list before it is checked.
        QTest::qWait(20);
        EXPECT_TRUE(view.warnings().isEmpty()) << route.pattern.toStdString() << "\n"
                                               << view.warnings().join('\n').toStdString();
        if (exists)
            built << route.pattern;
        else
            EXPECT_TRUE(view.visibleTexts().contains(page.path)) << route.pattern.toStdString();
    }
    EXPECT_TRUE(built.contains("/splash"));
    EXPECT_TRUE(built.contains("/tv/libraries"));
}

TEST_F(RouteScreens, TheRouterStackBuildsOnePagePerRouteEntry)
{
    // Declared before the router, which holds its address, so it is destroyed after it. The engine
    // and the stack come later still and go before the router they use.
    test::FakeClock clock;
    Router::Sources sources;
    sources.clock = &clock;
    Router router(std::move(sources));
    QQmlEngine engine;
    AppBootstrap::prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Velmora/widgets/RouterStack.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // As start-up does: the router is an initial property, set before completion.
    std::unique_ptr<QObject> stack(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(stack);
    // Read between beginCreate and completeCreate, so the spy is attached before completion and
    // counts the first page too.
    QObject* stackView = stack->property("stackView").value<QObject*>();
    ASSERT_TRUE(stackView);
    QSignalSpy shown(stackView, SIGNAL(currentItemChanged()));
    stack->setProperty("router", QVariant::fromValue(&router));
    component.completeCreate();
    // The depth alone would miss a page that was built and then replaced; the signal count shows
    // that the current item changed once.
    EXPECT_EQ(stackView->property("depth").toInt(), 1);
    EXPECT_EQ(shown.count(), 1); // the splash, built once
}

TEST_F(RouteScreens, TheRootViewShowsTheFirstPageUnderTheSnackBarHost)
{
    test::FakeClock clock;
    Router::Sources sources;
    sources.clock = &clock;
    Router router(std::move(sources));
    test::QmlView view(
        QStringLiteral("AppRoot.qml"), {{"router", QVariant::fromValue(&router)}}, {1280, 720});
    ASSERT_TRUE(view.ok()) << view.errors().toStdString();
    QQuickItem* stack = view.find(QStringLiteral("routerStack"));
    ASSERT_TRUE(stack);
    auto* page =
        stack->property("stackView").value<QQuickItem*>()->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(page);
    // The engine adds a generated suffix to the class name of a QML type, so only the start can be
    // compared.
    EXPECT_TRUE(QString(page->metaObject()->className()).startsWith("SplashScreen"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->size(), QSizeF(1280, 720));
    QQuickItem* snackBars = view.find(QStringLiteral("snackBarHost"));
    ASSERT_TRUE(snackBars);
    // Drawn above the pages and above the pop-ups' layer.
    EXPECT_EQ(snackBars->parentItem(), view.window()->contentItem());
    // z orders siblings only, hence the check of the host's parent first.
    EXPECT_GT(snackBars->z(), view.root()->z());
    EXPECT_EQ(snackBars->size(), QSizeF(1280, 720));
    // Taken before the update host exists, so the host's parent must already be among these
    // children: indexOf gives -1 for an absent item, and the comparison below would then fail.
    const QList<QQuickItem*> layers = view.root()->childItems();
    // The update host is made once the window has drawn, over the pages.
    QQuickItem* updateHost = nullptr;
    // The condition also stores what it finds, so once the wait succeeds updateHost is the item
    // used below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (updateHost = view.find(QStringLiteral("windowsUpdateHost"))) != nullptr; }, 5000));
    EXPECT_LT(layers.indexOf(stack), layers.indexOf(updateHost->parentItem()));
    EXPECT_EQ(updateHost->size(), QSizeF(1280, 720));
    EXPECT_TRUE(updateHost->property("navigatorReady").toBool()) << "the update check never starts";
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();

    // A message answering what was done in a sheet shows over the sheet's
    // scrim, in the bar's own colour.
    QQmlComponent component(&view.engine());
    component.setData("import QtQuick\nimport Velmora\n"
                      "AppSheet { objectName: \"answeredSheet\"\n"
                      "  AppButton { objectName: \"sheetAction\"; text: \"Supprimer\" } }\n",
        QUrl(QStringLiteral("qrc:/Velmora/tests/AnsweredSheet.qml")));
    std::unique_ptr<QObject> sheet(component.create());
    ASSERT_TRUE(sheet) << component.errorString().toStdString();
    // The sheet was created outside the view's item tree, so it needs a parent there before it is
    // opened.
    sheet->setProperty("parent", QVariant::fromValue(view.root()));
    QMetaObject::invokeMethod(sheet.get(), "open");
    WAIT_UNTIL(sheet->property("opened").toBool());

    SnackBarService::of(&view.engine())->show(QStringLiteral("Un scan est peut-être déjà en cours."));
    QQuickItem* bar = view.find(QStringLiteral("snackBar"));
    ASSERT_TRUE(bar);
    // The bar's place and pixels are read only after it has come in completely.
    WAIT_EQ(bar->property("shown").toReal(), 1.0);
    view.settle();
    // Scene coordinates, because the grabbed image covers the whole window.
    const QRectF placed = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    // Its left margin, before the text starts.
    const QRect margin(int(placed.x()) + 2, int(placed.y()) + 4, 10, int(placed.height()) - 8);
    const QImage image = view.window()->grabWindow();
    const QColor colour = bar->property("color").value<QColor>();
    // Every pixel of the strip has to match. For a bar 48 high the strip is 10 by 40, so 400
    // matches are needed; a scrim drawn over the bar would tint them.
    EXPECT_EQ(test::pixelsNear(image, margin, colour, 12), margin.width() * margin.height())
        << "the bar is drawn under the scrim";
    view.screenshot(QStringLiteral("snack_bar_over_sheet"));
}

} // namespace
