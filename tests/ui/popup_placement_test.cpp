// Menus and dialogs as a person meets them: the account menu opened from a
// button near the window's bottom edge flips above it and stays inside the
// window (the full window and the compact width), and a dialog opened with a
// click shows the gold mark where Enter goes.
#include "signed_in_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The rail's account button near the bottom, as on home at 1280 × 720.
const QByteArray kRail = R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    Rectangle { anchors.fill: parent; color: Theme.background }
    Column {
        x: 12; y: 24; spacing: 12
        AppIconButton { objectName: "railHome"; iconName: "home" }
    }
    AccountPanelButton { x: 22; y: page.height - 64 }
}
)";

class PopupPlacement : public test::SignedInView {
protected:
    PopupPlacement() { signIn(QStringLiteral("ADMIN")); }

    void show(QSize size)
    {
        view = test::QmlView::fromSource(kRail, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    QList<QQuickItem*> rows() const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : test::allItems(view->window()->contentItem()))
            if (item->objectName().startsWith("accountMenu_") && item->isVisible())
                found << item;
        return found;
    }
    void expectInsideAndAbove()
    {
        const QRectF window(QPointF(0, 0), QSizeF(view->window()->size()));
        QQuickItem* button = view->find("accountPanelButton");
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const QList<QQuickItem*> shown = rows();
        ASSERT_GE(shown.size(), 4);
        QStringList names;
        for (QQuickItem* row : shown) {
            const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            names << row->objectName();
            EXPECT_TRUE(window.contains(r)) << row->objectName().toStdString();
            EXPECT_LE(r.bottom(), buttonRect.top())
                << "above its button: " << row->objectName().toStdString();
        }
        EXPECT_TRUE(names.contains("accountMenu_admin")) << names.join(',').toStdString();
        EXPECT_TRUE(names.contains("accountMenu_logout")) << names.join(',').toStdString();
    }
};

TEST_F(PopupPlacement, TheAccountMenuNearTheBottomFlipsAboveItsButton)
{
    for (const QSize size : {QSize(1280, 720), QSize(640, 720)}) {
        SCOPED_TRACE(size.width());
        show(size);
        QObject* menu = view->popup("accountMenu");
        ASSERT_TRUE(menu);
        // By mouse: every row inside the window, and the last one can be clicked.
        view->click(view->find("accountPanelButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
        expectInsideAndAbove();
        view->screenshot(QStringLiteral("account_menu_bottom_%1").arg(size.width()));
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
        // By keyboard: the same place, the first row focused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "accountPanelButton"; }, 3000))
            << view->focusedName().toStdString();
        view->key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
        expectInsideAndAbove();
        EXPECT_TRUE(view->focusedName().startsWith("accountMenu_")) << view->focusedName().toStdString();
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
    }
}

TEST(DialogFocusMark, ADialogOpenedWithAClickShowsWhereEnterGoes)
{
    auto view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    property alias dialog: dialog
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "opener"; x: 40; y: 40; text: "Supprimer"; onClicked: dialog.open() }
    AppDialog {
        id: dialog
        title: "Supprimer le profil ?"
        message: "Cette action est définitive."
        acceptText: "Supprimer"
        destructive: true
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* dialog = view->root()->property("dialog").value<QObject*>();
    view->click(view->find("opener"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000));
    ASSERT_EQ(view->focusedName(), "dialogCancel");
    EXPECT_TRUE(view->focused()->property("focusMark").toBool()) << "no gold mark on Annuler";
    view->screenshot("dialog_opened_by_click");
    view->key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 3000));
}

} // namespace
