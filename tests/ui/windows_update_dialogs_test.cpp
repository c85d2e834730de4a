// The update host's dialogs in a real window: the offer and its answers, the
// progress dialog that cannot be closed, and the error.
#include "fake_clock.h"
#include "manual_answers.h"
#include "qml_view.h"
#include "services/windows_update_host.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::FakeClock;
using velmora::test::ManualAnswers;
using velmora::test::QmlView;
using Phase = WindowsUpdateHostState::Phase;

namespace {

// The alias makes the host reachable from C++ as a property of the root, since an id alone is not
// visible there.
const QByteArray kPage = R"(
import QtQuick
import Velmora
Rectangle {
    property alias host: host
    color: Theme.background
    Text {
        anchors.centerIn: parent
        text: "Accueil"
        color: Theme.text
        font: Theme.headlineSmall
        textFormat: Text.PlainText
    }
    WindowsUpdateHost {
        id: host
        anchors.fill: parent
    }
}
)";

// Drives the real host with faked operations. Checks and downloads stay unanswered until the test
// resolves or fails them, so each phase can be examined for as long as needed. A test calls
// offer() first, then acts on the dialogs by mouse or keyboard and reads the result from the
// visible texts and from the state's phase.
class WindowsUpdateDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = QmlView::fromSource(kPage);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointers below without checking them again.
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        hostItem = view->root()->property("host").value<QQuickItem*>();
        ASSERT_TRUE(hostItem);
        state = qobject_cast<WindowsUpdateHostState*>(hostItem->property("updateState").value<QObject*>());
        ASSERT_TRUE(state);
        state->setActive(true);
        // The three operations are the check, the download and a last step that ends at once. The
        // download also keeps the progress callback it is given, so a test may call progress()
        // only once a download has started.
        state->setOperations({[this] { return checks.next(); },
            [this](WindowsUpdateInfo, http::ProgressCallback onProgress) {
                progress = std::move(onProgress);
                return downloads.next();
            },
            [](QString) -> QCoro::Task<void> { co_return; }});
    }

    // The name must be a property of the host that holds an object: the helpers below use the
    // result without a null check.
    QObject* dialog(const char* name) const { return hostItem->property(name).value<QObject*>(); }
    bool isOpen(const char* name) const { return dialog(name)->property("opened").toBool(); }
    void waitOpen(const char* name) const
    {
        // A popup's "opened" turns true only when its enter transition has ended, so clicks and
        // keys sent afterwards reach a settled dialog. On a timeout the ASSERT leaves this helper
        // only, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return isOpen(name); }, 5000)) << name;
    }
    void waitClosed(const char* name) const
    {
        // "visible" stays true during the exit transition, so this waits until the dialog is
        // really gone, not merely closing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog(name)->property("visible").toBool(); }, 5000))
            << name;
    }
    // The offer after the first frame with a page.
    void offer(WindowsUpdateInfo info)
    {
        // This property is what lets the first check start; the wait is needed because resolve()
        // must find a pending answer.
        hostItem->setProperty("navigatorReady", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checks.pending() == 1; }, 5000))
            << "no check after the first frame";
        checks.resolve(0, std::move(info));
        waitOpen("offerDialog");
    }
    // Dialogs sit in the window's overlay, beside the view's root: search the whole window.
    QStringList texts() const
    {
        // QQuickText is a private Qt class, hence the test by class name. isVisible() also takes
        // the ancestors into account, so the texts of a closed dialog are left out.
        QStringList out;
        for (QQuickItem* item : velmora::test::allItems(view->window()->contentItem()))
            if (item->isVisible() && item->inherits("QQuickText") &&
                !item->property("text").toString().isEmpty())
                out << item->property("text").toString();
        return out;
    }
    // Returns the first match, visible or not, or null. Hidden items are kept so that a test can
    // assert that one is hidden.
    QQuickItem* item(const QString& name) const
    {
        for (QQuickItem* i : velmora::test::allItems(view->window()->contentItem()))
            if (i->objectName() == name)
                return i;
        return nullptr;
    }
    void screenshot(const char* name) { view->screenshot(QLatin1String(name)); }

    // Declared first and so destroyed last: the clock outlives the view.
    FakeClock fakeClock;
    std::unique_ptr<QmlView> view;
    // Both pointers are borrowed from the QML tree and are valid only as long as the view lives.
    QQuickItem* hostItem = nullptr;
    WindowsUpdateHostState* state = nullptr;
    ManualAnswers<std::optional<WindowsUpdateInfo>> checks;
    ManualAnswers<QString> downloads;
    http::ProgressCallback progress;
};

} // namespace

TEST_F(WindowsUpdateDialogsTest, OfferShowsItsTextsAndLaterEndsTheRunFromTheKeyboard)
{
    QTest::qWait(100);
    EXPECT_EQ(checks.asked(), 0) << "no check before a page is shown";
    // The last two values are the release notes and whether the update is mandatory; false keeps
    // the "Plus tard" button.
    offer({QStringLiteral("1.4.0"), QStringLiteral("https://catalog.velmora.fr/setup.exe"),
        QStringLiteral("Lecture plus fluide et corrections."), false});
    const QStringList shown = texts();
    for (const char* expected :
        {"Velmora 1.4.0 disponible", "Une nouvelle version de Velmora est disponible pour Windows.",
            "Lecture plus fluide et corrections.",
            "L'application téléchargera l'installateur puis redémarrera pour terminer la mise à jour.",
            "Plus tard", "Mettre à jour"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    screenshot("windows_update_offer");

    // A click outside and Escape leave it open.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // Leaves time for a wrongly accepted click or key to take effect before the dialog is checked.
    QTest::qWait(100);
    EXPECT_TRUE(isOpen("offerDialog"));

    auto* later = dialog("offerDialog")->property("cancelButton").value<QQuickItem*>();
    auto* update = dialog("offerDialog")->property("acceptButton").value<QQuickItem*>();
    // The accept button has the focus at first, so Return alone would start the update; Left must
    // move to "Plus tard" before it.
    EXPECT_TRUE(update->hasActiveFocus());
    QTest::keyClick(view->window(), Qt::Key_Left);
    EXPECT_TRUE(later->hasActiveFocus());
    QTest::keyClick(view->window(), Qt::Key_Return);
    waitClosed("offerDialog");
    EXPECT_EQ(state->phase(), Phase::Postponed);
    // Far past the 500 after which a removed offer is checked again in the last test, so a
    // postponed one really stays quiet.
    fakeClock.advance(60000);
    EXPECT_EQ(checks.asked(), 1);
}

TEST_F(WindowsUpdateDialogsTest, AcceptedShowsProgressThenTheErrorOnFailure)
{
    offer({QStringLiteral("1.4.0"), QStringLiteral("https://catalog.velmora.fr/setup.exe"), {}, true});
    EXPECT_FALSE(dialog("offerDialog")->property("cancelButton").value<QQuickItem*>()->isVisible())
        << "a mandatory offer has no \"Plus tard\"";
    // With empty notes the item still exists but is hidden, so the lookup finds it.
    EXPECT_FALSE(item(QStringLiteral("updateNotes"))->isVisible());

    auto* update = dialog("offerDialog")->property("acceptButton").value<QQuickItem*>();
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QmlView::centreOf(update));
    waitOpen("progressDialog");
    EXPECT_TRUE(texts().contains(QStringLiteral("Mise à jour de Velmora")));
    EXPECT_TRUE(texts().contains(QStringLiteral("0 %")));

    // 456 of 1000 is 45.6 %, shown rounded as 46 and not cut to 45.
    progress(456, 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts().contains(QStringLiteral("46 %")); }, 2000));
    screenshot("windows_update_progress_value");
    // A total of -1 means that the size is unknown: the bar becomes indeterminate and a plain text
    // replaces the percentage.
    progress(5000, -1);
    QQuickItem* bar = item(QStringLiteral("updateProgressBar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->property("indeterminate").toBool(); }, 2000));
    EXPECT_TRUE(texts().contains(QStringLiteral("Téléchargement…")));
    screenshot("windows_update_progress");

    QTest::keyClick(view->window(), Qt::Key_Escape);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::qWait(100);
    EXPECT_TRUE(isOpen("progressDialog")) << "the user cannot close the progress";

    // This reason is not what the user reads: the dialog is expected to show its own fixed
    // sentence.
    downloads.fail(0, "Installateur téléchargé invalide.");
    waitClosed("progressDialog");
    waitOpen("errorDialog");
    EXPECT_TRUE(texts().contains(QStringLiteral("Mise à jour impossible")));
    EXPECT_TRUE(texts().contains(
        QStringLiteral("Impossible de télécharger la mise à jour. Velmora continue normalement.")));
    screenshot("windows_update_error");
    QTest::keyClick(view->window(), Qt::Key_Return);
    waitClosed("errorDialog");
    // Closing the error does not reset the phase.
    EXPECT_EQ(state->phase(), Phase::Failed);
}

// A dialog closed without either button is no refusal: the phase returns to NotStarted, not
// Postponed, and a new check follows.
TEST_F(WindowsUpdateDialogsTest, RemovedWithoutAnAnswerChecksAgain)
{
    offer({QStringLiteral("1.4.0"), QStringLiteral("https://catalog.velmora.fr/setup.exe"), {}, false});
    QMetaObject::invokeMethod(dialog("offerDialog"), "close");
    waitClosed("offerDialog");
    EXPECT_EQ(state->phase(), Phase::NotStarted);
    fakeClock.advance(500);
    ASSERT_EQ(checks.pending(), 1);
    // Index 0 again although this is the second check, because the first is no longer pending.
    checks.resolve(0, std::nullopt);
    EXPECT_EQ(state->phase(), Phase::NoOffer);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}
