// The buttons' gold focus look follows the keyboard focus only.
#include "qml_view.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

const QByteArray kButtons = R"(
import QtQuick
import Velmora
Rectangle {
    color: Theme.background
    Row {
        x: 20; y: 20; spacing: 20
        AppButton { objectName: "first"; text: "Premier"; variant: AppButton.Outlined }
        AppButton { objectName: "filled"; text: "Lecture" }
        AppIconButton { objectName: "icon"; iconName: "search"; toolTipText: "Rechercher" }
    }
}
)";

QColor backgroundOf(QQuickItem* button)
{
    return button->property("background").value<QQuickItem*>()->property("color").value<QColor>();
}

double borderWidthOf(QQuickItem* button)
{
    QObject* border =
        button->property("background").value<QQuickItem*>()->property("border").value<QObject*>();
    return border->property("width").toDouble();
}

QColor labelColourOf(QQuickItem* button)
{
    for (QQuickItem* item : velmora::test::allItems(button))
        if (item->objectName() == QLatin1String("buttonLabel"))
            return item->property("color").value<QColor>();
    return {};
}

} // namespace

TEST(AppButtonFocus, KeyboardFocusShowsTheGoldLookAndAMouseClickDoesNot)
{
    auto view = QmlView::fromSource(kButtons);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* first = view->find(QStringLiteral("first"));
    QQuickItem* filled = view->find(QStringLiteral("filled"));
    ASSERT_TRUE(first && filled);

    // At rest: gold filled button with dark text and no border.
    EXPECT_EQ(backgroundOf(filled), QColor(0xFFE8B54A));
    EXPECT_EQ(labelColourOf(filled), QColor(0xFF0B0F1A));
    EXPECT_EQ(borderWidthOf(filled), 0.0);

    // Tab to the filled button: white with black text and a 3 px gold border.
    first->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view->window(), Qt::Key_Tab);
    ASSERT_TRUE(filled->hasActiveFocus());
    EXPECT_EQ(backgroundOf(filled), QColor(0xFFFFFFFF));
    EXPECT_EQ(labelColourOf(filled), QColor(0xFF000000));
    EXPECT_EQ(borderWidthOf(filled), 3.0);
    EXPECT_EQ(labelColourOf(first), QColor(0xFFF5F3EC)); // the mark left the first one

    // A mouse click on the outlined button takes the focus but shows no mark.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QmlView::centreOf(first));
    ASSERT_TRUE(first->hasActiveFocus());
    EXPECT_EQ(labelColourOf(first), QColor(0xFFF5F3EC));
    EXPECT_EQ(borderWidthOf(first), 1.0);
    EXPECT_EQ(backgroundOf(filled), QColor(0xFFE8B54A)); // and the filled one is at rest again

    // Back to the keyboard: Shift+Tab from the filled button marks the outlined one.
    QTest::keyClick(view->window(), Qt::Key_Tab);
    ASSERT_TRUE(filled->hasActiveFocus());
    QTest::keyClick(view->window(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(first->hasActiveFocus());
    EXPECT_EQ(labelColourOf(first), QColor(0xFFE8B54A));
    EXPECT_EQ(borderWidthOf(first), 3.0);
}

TEST(AppButtonFocus, HeldEnterActivatesOnceOnKeyDown)
{
    auto view = QmlView::fromSource(kButtons);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* filled = view->find(QStringLiteral("filled"));
    filled->forceActiveFocus(Qt::TabFocusReason);
    QSignalSpy clicks(filled, SIGNAL(clicked()));

    QTest::keyPress(view->window(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(view->window(), &repeat);
    QTest::keyRelease(view->window(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);

    QTest::keyPress(view->window(), Qt::Key_Space);
    QTest::keyRelease(view->window(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(AppButtonFocus, EnterInAnotherWindowRightAfterTheLastOneActs)
{
    // Quicker than a person, as a test or a window change can be: a key
    // released in one window and pressed at once in the next one is a new press.
    auto first = QmlView::fromSource(kButtons);
    auto second = QmlView::fromSource(kButtons);
    ASSERT_TRUE(first->ok() && second->ok()) << first->errors().toStdString();
    first->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->window()->isActive(); }, 5000));
    QQuickItem* button = first->find(QStringLiteral("filled"));
    button->forceActiveFocus(Qt::TabFocusReason);
    QSignalSpy firstClicks(button, SIGNAL(clicked()));
    QTest::keyClick(first->window(), Qt::Key_Return);
    EXPECT_EQ(firstClicks.count(), 1);

    second->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->window()->isActive(); }, 5000));
    button = second->find(QStringLiteral("filled"));
    button->forceActiveFocus(Qt::TabFocusReason);
    QSignalSpy clicks(button, SIGNAL(clicked()));
    QTest::keyClick(second->window(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}
