// The snack-bar host in a real window: nothing shows while no message is up,
// whatever the window's size does, and a shown bar sits on the bottom edge.
#include "qml_view.h"
#include "widgets/snack_bar_service.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using velmora::SnackBarService;
using velmora::test::QmlView;

namespace {

std::unique_ptr<QmlView> hostView()
{
    // Sized later, as the root view is: it starts empty and then fits the window.
    return QmlView::fromSource("import QtQuick\nimport Velmora\n"
                               "SnackBarHost { width: 0; height: 0 }\n",
        {800, 600});
}

bool onBottomEdge(const QQuickItem* host, const QQuickItem* bar)
{
    return bar->isVisible() && qFuzzyCompare(bar->y() + bar->height(), host->height());
}

} // namespace

TEST(SnackBarHost, NothingShowsWithoutAMessageWhileTheWindowGrows)
{
    auto view = hostView();
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* host = view->root();
    QQuickItem* bar = view->find("snackBar");
    ASSERT_TRUE(bar);

    const QSizeF sizes[] = {{1280, 720}, {1920, 1080}, {1280, 720}, {2560, 1440}};
    for (const QSizeF& size : sizes) {
        host->setSize(size);
        EXPECT_FALSE(bar->isVisible()) << size.width() << "x" << size.height();
        QTest::qWait(60); // the span of a slide, were one started
        EXPECT_FALSE(bar->isVisible()) << size.width() << "x" << size.height();
    }
}

TEST(SnackBarHost, AShownBarFollowsAResizeAtOnceAndKeepsItsTextWhileLeaving)
{
    auto view = hostView();
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* host = view->root();
    QQuickItem* bar = view->find("snackBar");
    QQuickItem* text = view->find("snackBarText");
    ASSERT_TRUE(bar && text);
    host->setSize({1280, 720});
    SnackBarService* service = SnackBarService::of(&view->engine());
    ASSERT_TRUE(service);

    service->show(QStringLiteral("Profil enregistré"));
    WAIT_UNTIL(onBottomEdge(host, bar));
    host->setSize({1920, 1080});
    EXPECT_TRUE(onBottomEdge(host, bar)) << "bar at " << bar->y() << " in " << host->height();

    service->hideCurrent();
    ASSERT_FALSE(service->showing());
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Profil enregistré"));
    WAIT_UNTIL(!bar->isVisible());
}
