// The shared dialog: a destructive one opens on its cancel button, every way
// out but the accept button answers false.
#include "qml_view.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

// The alias on the root item is how the C++ side gets at the dialog: a QML id can't be looked up
// from outside its document, a root property can.
const QByteArray kDialog = R"(
import QtQuick
import Velmora
Rectangle {
    property alias dialog: dialog
    color: Theme.background
    AppDialog {
        id: dialog
        title: "Supprimer le profil ?"
        message: "Cette action est définitive."
        acceptText: "Supprimer"
        destructive: true
    }
}
)";

// Returns once "opened" is true, so that focus is already placed when a test reads it or sends a
// key. After 5 s without that the check fails, but being an EXPECT it still returns the dialog.
QObject* openDialog(QmlView& view)
{
    QObject* dialog = view.root()->property("dialog").value<QObject*>();
    QMetaObject::invokeMethod(dialog, "open");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000));
    return dialog;
}

} // namespace

TEST(AppDialog, DestructiveOpensOnCancelAndEscapeAnswersFalse)
{
    auto view = QmlView::fromSource(kDialog);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* dialog = openDialog(*view);
    auto* cancel = dialog->property("cancelButton").value<QQuickItem*>();
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->hasActiveFocus());
    EXPECT_EQ(cancel->property("text").toString(), QStringLiteral("Annuler"));

    QSignalSpy answered(dialog, SIGNAL(answered(bool)));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // The count comes first because the answer may already have been emitted inside keyClick.
    // QSignalSpy::wait() only sees emissions made after it starts, and would then run out its 5 s.
    ASSERT_TRUE(answered.count() == 1 || answered.wait(5000));
    EXPECT_FALSE(answered.at(0).at(0).toBool());
}

TEST(AppDialog, AcceptAnswersTrueAndCancelFalse)
{
    auto view = QmlView::fromSource(kDialog);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* dialog = openDialog(*view);
    QSignalSpy answered(dialog, SIGNAL(answered(bool)));

    // Enter on the focused cancel button answers false.
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(answered.count() == 1 || answered.wait(5000));
    EXPECT_FALSE(answered.at(0).at(0).toBool());

    // Reopens the same object, so the spy stays connected and its list goes on: index 0 is the
    // cancel answer, index 1 the accept one.
    openDialog(*view);
    auto* accept = dialog->property("acceptButton").value<QQuickItem*>();
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QmlView::centreOf(accept));
    ASSERT_TRUE(answered.count() == 2 || answered.wait(5000));
    EXPECT_TRUE(answered.at(1).at(0).toBool());
}
