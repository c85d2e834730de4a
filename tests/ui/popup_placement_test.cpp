// Menus and dialogs as a person meets them: the account menu opened from a
// button near the window's bottom edge flips above it and stays inside the
// window (the full window and the compact width), dialogs and sheets taller
// than a low window stay inside it with every stop reachable, and a dialog
// opened with a click shows the gold mark where Enter goes.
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

// Fixture whose show() builds the page and whose other helpers read from view, so a test calls
// show() before any of them.
class PopupPlacement : public test::SignedInView {
protected:
    // Signing in happens before any page is built. The ADMIN role goes with the accountMenu_admin
    // row that expectInsideAndAbove looks for.
    PopupPlacement() { signIn(QStringLiteral("ADMIN")); }

    // Each call replaces view, so item and pop-up pointers taken from the previous one must be
    // looked up again.
    void show(QSize size, const QByteArray& page = kRail)
    {
        view = test::QmlView::fromSource(page, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        // Gives the keyboard a target in the scene before a test sends its first key.
        view->root()->forceActiveFocus();
    }
    // The search starts at the window's content item rather than the page root, so rows that a
    // pop-up places outside the page are found too. isVisible() also takes the ancestors into
    // account, which leaves out the rows of a hidden menu.
    QList<QQuickItem*> rows() const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : test::allItems(view->window()->contentItem()))
            if (item->objectName().startsWith("accountMenu_") && item->isVisible())
                found << item;
        return found;
    }
    // Compares everything in scene coordinates. On a page 720 high, kRail places the account
    // button at y 720 - 64 = 656, so a menu that opened downwards would have only the last 64
    // pixels to use.
    void expectInsideAndAbove()
    {
        const QRectF window(QPointF(0, 0), QSizeF(view->window()->size()));
        QQuickItem* button = view->find("accountPanelButton");
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const QList<QQuickItem*> shown = rows();
        // Without a minimum, an empty list would skip the loop below and its geometry checks would
        // pass unseen.
        ASSERT_GE(shown.size(), 4);
        QStringList names;
        for (QQuickItem* row : shown) {
            const QRectF r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            names << row->objectName();
            EXPECT_TRUE(window.contains(r)) << row->objectName().toStdString();
            // QRectF::bottom() is y plus height, the true edge, so a row that just touches the
            // button's top still passes.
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
        // Fetched anew on each pass, because show() has just replaced the view that owned the
        // previous menu.
        QObject* menu = view->popup("accountMenu");
        ASSERT_TRUE(menu);
        // By mouse: every row inside the window, and the last one can be clicked.
        view->click(view->find("accountPanelButton"));
        // A Qt Quick pop-up reports opened only when its enter transition is over, so the rows are
        // measured at rest and not on the way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
        expectInsideAndAbove();
        view->screenshot(QStringLiteral("account_menu_bottom_%1").arg(size.width()));
        view->key(Qt::Key_Escape);
        // visible stays true during an exit transition. Waiting for it to drop means the keyboard
        // half starts from a menu that is fully closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
        // By keyboard: the same place, the first row focused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "accountPanelButton"; }, 3000))
            << view->focusedName().toStdString();
        // Return goes to whatever has the focus, so this relies on the wait above having seen the
        // focus back on the account button.
        view->key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
        expectInsideAndAbove();
        EXPECT_TRUE(view->focusedName().startsWith("accountMenu_")) << view->focusedName().toStdString();
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
    }
}

// Tall pop-ups: a dialog of many fields, the metadata editor, the profile
// editor and a sheet of many rows.
const QByteArray kTallPopups = R"(
import QtQuick
import Velmora
FocusRegion {
    id: root
    property int accepted: 0
    property int lastRowPressed: 0
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "opener"; x: 40; y: 40; text: "Ouvrir" }
    AppDialog {
        objectName: "fieldsDialog"
        title: "Nouvelle chaîne"
        message: "Renseigne chaque champ de la chaîne."
        acceptText: "Enregistrer"
        onAccepted: root.accepted++
        Repeater {
            model: 9
            AppTextField {
                required property int index
                objectName: "field" + index
                width: parent.width
                label: "Champ " + (index + 1)
            }
        }
    }
    EditMetadataDialog {
        objectName: "metadataDialog"
        itemId: "m1"
        itemTitle: "Le Grand Voyage"
        year: 2021
        overview: "Deux amis traversent l'Europe."
        genres: ["Drame"]
    }
    ProfileEditorDialog { objectName: "profileDialog" }
    AppSheet {
        objectName: "rowsSheet"
        Repeater {
            model: 16
            AppButton {
                required property int index
                objectName: "sheetRow" + index
                width: parent.width
                variant: AppButton.Text
                text: "Ligne " + (index + 1)
                onClicked: root.lastRowPressed = index + 1
            }
        }
    }
}
)";

// What of the item the window shows: inside the window and inside every
// clipping ancestor (a dialog's scrolled body).
QRectF shownPart(QQuickItem* item)
{
    // Starts from the whole window and narrows it at each clipping ancestor, all in scene
    // coordinates. In a window 480 high, a clipping body from y 100 to 380 leaves only that band.
    // The result is not cut to the item's own bounds; shownWhole makes that comparison.
    QRectF shown(QPointF(0, 0), QSizeF(item->window()->size()));
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            shown &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    return shown;
}

// Accepts null and answers false, so the result of find() can be passed in directly. One pixel of
// slack absorbs fractional positions: with a visible band from 100 to 380, an item starting at
// 99.5 passes and one starting at 98 does not.
bool shownWhole(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return shownPart(item).adjusted(-1, -1, 1, 1).contains(r);
}

class TallPopups : public PopupPlacement {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing pop-up
    // comes back as null for the caller to assert on; a wait that times out records a failure but
    // still returns the pop-up.
    QObject* openPopup(const QString& name)
    {
        QObject* popup = view->popup(name);
        EXPECT_TRUE(popup);
        if (!popup)
            return nullptr;
        QMetaObject::invokeMethod(popup, "open");
        EXPECT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000));
        view->settle(100);
        return popup;
    }
    // The pop-up lies inside the window.
    void expectInside(const QString& name)
    {
        // popup() gives the object whose properties and open() are used, while find() gives the
        // item in the scene whose geometry can be measured.
        QQuickItem* item = view->find(name);
        ASSERT_TRUE(item);
        const QRectF window(QPointF(0, 0), QSizeF(view->window()->size()));
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_TRUE(window.adjusted(-1, -1, 1, 1).contains(r))
            << name.toStdString() << " at " << r.y() << "+" << r.height();
    }
    // Tab through the pop-up until `last` has the focus: each focused stop is
    // brought into view whole. The names met, in order.
    QStringList walkTo(const QString& last, int most = 30)
    {
        QStringList met;
        // The limit ends the walk when the focus circles without ever meeting `last`. The starting
        // stop is not recorded: from field0 the first name met is the one after it. If `last`
        // already has the focus, the list stays empty.
        for (int i = 0; i < most && view->focusedName() != last; ++i) {
            view->key(Qt::Key_Tab);
            const QString name = view->focusedName();
            met << name;
            QQuickItem* stop = view->find(name);
            // Polls instead of checking once, since scrolling to the stop may take a moment. A
            // focused item that find() cannot return by name fails here as well.
            EXPECT_TRUE(stop && QTest::qWaitFor([&] { return shownWhole(stop); }, 3000))
                << name.toStdString() << " is not brought into view";
        }
        // The loop ends either on `last` or on the limit; this tells the two apart and prints the
        // path taken.
        EXPECT_EQ(view->focusedName(), last) << met.join(',').toStdString();
        return met;
    }
};

TEST_F(TallPopups, DialogsAndSheetsStayInsideALowWindowAndEveryStopIsReached)
{
    // A low window, a narrow one, and one that is both.
    for (const QSize size : {QSize(1280, 480), QSize(640, 720), QSize(640, 400)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(at.toStdString());
        show(size, kTallPopups);
        // A failed ASSERT inside show() returns only from show(), so the test has to stop itself
        // here.
        ASSERT_FALSE(HasFatalFailure());

        // Nine fields: the body scrolls to each one, the buttons stay in sight.
        QObject* fields = openPopup("fieldsDialog");
        ASSERT_TRUE(fields);
        expectInside("fieldsDialog");
        EXPECT_TRUE(shownWhole(view->find("dialogAccept")));
        EXPECT_TRUE(shownWhole(view->find("dialogCancel")));
        // Fixes the start of the walk, whatever the dialog focused on opening, and gives the focus
        // the same reason a Tab press would.
        view->find("field0")->forceActiveFocus(Qt::TabFocusReason);
        const QStringList met = walkTo("dialogAccept");
        // The model of 9 names its fields field0 to field8, so this is the last one.
        EXPECT_TRUE(met.contains("field8")) << met.join(',').toStdString();
        view->screenshot("tall_dialog_" + at);
        // The mouse reaches the buttons wherever the body was scrolled to.
        view->find("field0")->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownWhole(view->find("field0")); }, 3000));
        EXPECT_TRUE(shownWhole(view->find("dialogAccept")));
        view->click(view->find("dialogAccept"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fields->property("visible").toBool(); }, 3000));
        // The page is new for each size, so the counter starts at 0 and one click must bring it to
        // exactly 1.
        EXPECT_EQ(view->root()->property("accepted").toInt(), 1);

        // The metadata editor: every field and "Enregistrer".
        QObject* metadata = openPopup("metadataDialog");
        ASSERT_TRUE(metadata);
        expectInside("metadataDialog");
        // Tabbing while the opener still had the focus would walk the page instead of the dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() != "opener"; }, 3000));
        walkTo("editSave");
        EXPECT_TRUE(shownWhole(view->find("editCancel")));
        view->screenshot("metadata_editor_" + at);
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !metadata->property("visible").toBool(); }, 3000));

        // The profile editor's first step.
        QObject* profile = openPopup("profileDialog");
        ASSERT_TRUE(profile);
        expectInside("profileDialog");
        EXPECT_TRUE(shownWhole(view->find("nameField")));
        walkTo("editorPrimary");
        view->screenshot("profile_editor_" + at);
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->property("visible").toBool(); }, 3000));

        // Sixteen rows: the sheet keeps inside, its rows scroll to the last.
        QObject* sheet = openPopup("rowsSheet");
        ASSERT_TRUE(sheet);
        // Waits for the sheet's bottom edge to come up to the window's: at 400 high, y plus height
        // may be at most 401. The item is looked up on each poll, and a null one just means
        // waiting longer.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem* item = view->find("rowsSheet");
                return item && item->y() + item->height() <= size.height() + 1;
            },
            3000));
        expectInside("rowsSheet");
        view->find("sheetRow0")->forceActiveFocus(Qt::TabFocusReason);
        // Fifteen steps if each row is one stop, well under the limit of 30.
        walkTo("sheetRow15");
        view->screenshot("tall_sheet_" + at);
        view->click(view->find("sheetRow15"));
        // Row names count from 0 and lastRowPressed from 1, so sheetRow15 reports 16. The row's
        // handler only stores that number, which is why Escape follows to close the sheet.
        EXPECT_EQ(view->root()->property("lastRowPressed").toInt(), 16);
        view->key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 3000));
    }
}

// Needs no signed-in fixture, just a page of its own. The opening is done by mouse alone, so the
// mark has to appear without any key having been pressed.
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
    // The dialog has no objectName, so it is reached through the alias on the page root.
    QObject* dialog = view->root()->property("dialog").value<QObject*>();
    view->click(view->find("opener"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000));
    // Asserted, because both the mark check and the Return below are about this button and would
    // mean nothing with the focus elsewhere.
    ASSERT_EQ(view->focusedName(), "dialogCancel");
    EXPECT_TRUE(view->focused()->property("focusMark").toBool()) << "no gold mark on Annuler";
    view->screenshot("dialog_opened_by_click");
    view->key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 3000));
}

} // namespace
