// The exit guard of a root screen: transparent when disabled, the screen's
// own back action when given, else one "Quitter Velmora ?" dialog whose
// "Rester" holds the focus; "Quitter" asks the window to close through the
// window manager's close request.
#include "platform/window_manager.h"
#include "qml_view.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

// A root region standing for the router (it counts the back requests that
// reach it) around a guarded screen with one tile, and a page that covers it
// once shown (pushed over it).
QByteArray screen(const char* guardProperties)
{
    return QByteArray(R"(
import QtQuick
import Velmora
FocusRegion {
    id: root
    property int pops: 0
    property int layerCloses: 0
    property alias guard: guard
    handlesBack: true
    onBack: pops++
    Rectangle { anchors.fill: parent; color: Theme.background }
    TvExitGuard {
        id: guard
        objectName: "guard"
        anchors.fill: parent
        )") +
        guardProperties + R"(
        TvFocusable {
            objectName: "tile"
            x: 40; y: 40; width: 160; height: 240
            autofocus: true
            Rectangle { anchors.fill: parent; color: Theme.raised }
        }
    }
    FocusRegion {
        objectName: "cover"
        anchors.fill: parent
        visible: false
        TvFocusable {
            objectName: "coverTile"
            x: 240; y: 40; width: 160; height: 240
            autofocus: true
            Rectangle { anchors.fill: parent; color: Theme.raised }
        }
    }
}
)";
}

// The window manager of the program over the test window: the close button
// only asks, as in the application.
struct ClosingWindow {
    explicit ClosingWindow(QWindow* window)
        : manager(window)
    {
        manager.setPreventClose(true);
    }
    velmora::platform::QtWindowManager manager;
};

std::unique_ptr<QmlView> show(const char* guardProperties)
{
    auto view = QmlView::fromSource(screen(guardProperties));
    EXPECT_TRUE(view->ok()) << view->errors().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "tile"; }, 3000))
        << view->focusedName().toStdString();
    return view;
}

QObject* exitDialog(QmlView& view)
{
    return view.root()->property("guard").value<QObject*>()->property("exitDialog").value<QObject*>();
}

bool dialogShown(QmlView& view)
{
    return exitDialog(view)->property("visible").toBool();
}

} // namespace

TEST(TvExitGuard, DisabledIsTransparent)
{
    auto view = show("enabled: false");
    ASSERT_TRUE(view->ok());
    view->key(Qt::Key_Escape);
    view->mouseBack();
    EXPECT_EQ(view->root()->property("pops").toInt(), 2) << "the back requests reach the router";
    EXPECT_FALSE(dialogShown(*view));
}

TEST(TvExitGuard, TheScreensBackActionRunsInsteadOfTheDialog)
{
    auto view = show("backAction: function() { root.layerCloses++ }");
    ASSERT_TRUE(view->ok());
    view->key(Qt::Key_Escape);
    view->key(Qt::Key_Back);
    EXPECT_EQ(view->root()->property("layerCloses").toInt(), 2);
    EXPECT_EQ(view->root()->property("pops").toInt(), 0);
    EXPECT_FALSE(dialogShown(*view));
}

TEST(TvExitGuard, OneDialogWhoseRestarHoldsTheFocus)
{
    auto view = show("");
    ASSERT_TRUE(view->ok());
    ClosingWindow closing(view->window());
    QSignalSpy closeRequests(&closing.manager, &velmora::platform::WindowManager::closeRequested);

    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog(*view)->property("opened").toBool(); }, 3000));
    EXPECT_EQ(view->root()->property("pops").toInt(), 0) << "the route stays";
    EXPECT_EQ(view->focusedName(), "dialogCancel");
    QStringList texts = view->visibleTexts();
    EXPECT_TRUE(texts.contains("Quitter Velmora ?")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Voulez-vous vraiment quitter l'application ?"));
    view->screenshot("tv_exit_guard_dialog");

    // Enter at once answers "Rester": the application stays open.
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogShown(*view); }, 3000));
    EXPECT_EQ(closeRequests.count(), 0);
    EXPECT_FALSE(view->root()->property("guard").value<QObject*>()->property("dialogOpen").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "tile"; }, 3000));

    // A click outside the dialog counts as "Rester".
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog(*view)->property("opened").toBool(); }, 3000));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogShown(*view); }, 3000));
    EXPECT_EQ(closeRequests.count(), 0);

    // "Quitter" asks the window to close through the window manager.
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog(*view)->property("opened").toBool(); }, 3000));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "dialogAccept");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(closeRequests.count() == 1 || closeRequests.wait(3000));
    EXPECT_TRUE(view->window()->isVisible()) << "the close path decides, never a direct exit";
}

TEST(TvExitGuard, ASecondBackRequestShowsNoSecondDialog)
{
    auto view = show("");
    ASSERT_TRUE(view->ok());
    QObject* guard = view->root()->property("guard").value<QObject*>();
    QSignalSpy shows(exitDialog(*view), SIGNAL(aboutToShow()));
    // Straight from the guard (as two requests in one go), then from the keyboard
    // while the dialog is open.
    QMetaObject::invokeMethod(guard, "confirmExit");
    QMetaObject::invokeMethod(guard, "confirmExit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return exitDialog(*view)->property("opened").toBool(); }, 3000));
    QMetaObject::invokeMethod(guard, "confirmExit");
    view->settle(100);
    EXPECT_EQ(shows.count(), 1);
    EXPECT_TRUE(guard->property("dialogOpen").toBool());
    // The back request while it is open is the dialog's: it closes as "Rester".
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogShown(*view); }, 3000));
    EXPECT_FALSE(guard->property("dialogOpen").toBool());
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(view->root()->property("pops").toInt(), 0);
}

// Back pressed while a page is pushed over the guarded screen, the screen
// still shown under it (the transition runs): the request goes back from the
// new page, it never asks to quit.
TEST(TvExitGuard, ACoveredScreenStillShownTakesNoBackRequest)
{
    auto view = show("");
    ASSERT_TRUE(view->ok());
    view->find("cover")->setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "coverTile"; }, 3000));
    ASSERT_TRUE(view->find("guard")->isVisible());
    view->key(Qt::Key_Escape);
    view->mouseBack();
    EXPECT_EQ(view->root()->property("pops").toInt(), 2);
    EXPECT_FALSE(dialogShown(*view));
}
