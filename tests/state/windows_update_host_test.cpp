// The update host's states, with the service's operations answered by hand
// and a fake clock for the 500 ms re-check.
#include "services/windows_update_host.h"

#include "fake_clock.h"
#include "manual_answers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::FakeClock;
using velmora::test::ManualAnswers;
using Phase = WindowsUpdateHostState::Phase;
using Answer = WindowsUpdateHostState::Answer;

namespace {

// The final false marks the offer as not mandatory, which offerMandatory() reports later.
const WindowsUpdateInfo kOffer{QStringLiteral("1.4.0"),
    QStringLiteral("https://catalog.velmora.fr/setup.exe"), QStringLiteral("Corrections."), false};

class WindowsUpdateHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An offer needs both conditions: an inactive host starts no check, and without a ready
        // navigator an offer is not shown. Tests that need otherwise switch one off again.
        host.setActive(true);
        host.setNavigatorReady(true);
        host.setOperations({
            [this] { return checks.next(); },
            [this](WindowsUpdateInfo info, http::ProgressCallback onProgress) {
                // Keeps the offer and the progress callback, so that a test can see what was
                // requested and report progress itself while the download is held.
                downloaded.push_back(info);
                progress = std::move(onProgress);
                return downloads.next();
            },
            [this](QString file) -> QCoro::Task<void> {
                installed.push_back(file);
                // Throws inside the coroutine, so the failure reaches the host when it awaits the
                // task.
                if (installFails)
                    throw std::runtime_error("no start");
                co_return;
            },
        });
    }

    // Runs the check and answers it.
    void checkAnswering(std::optional<WindowsUpdateInfo> answer)
    {
        host.checkForUpdate();
        // A failed ASSERT leaves only this helper, not the test that called it; it prevents
        // resolving a check that was never asked for.
        ASSERT_EQ(checks.pending(), 1);
        checks.resolve(0, std::move(answer));
    }

    // Declared before the host, so the fake time is there when the host is created and remains
    // until it is destroyed.
    FakeClock fakeClock;
    WindowsUpdateHostState host;
    ManualAnswers<std::optional<WindowsUpdateInfo>> checks;
    ManualAnswers<QString> downloads;
    std::vector<WindowsUpdateInfo> downloaded;
    std::vector<QString> installed;
    http::ProgressCallback progress;
    bool installFails = false;
    QSignalSpy offers{&host, &WindowsUpdateHostState::offerRequested};
    QSignalSpy progressOpens{&host, &WindowsUpdateHostState::progressRequested};
    QSignalSpy progressCloses{&host, &WindowsUpdateHostState::progressCloseRequested};
    QSignalSpy errors{&host, &WindowsUpdateHostState::errorRequested};
};

} // namespace

TEST_F(WindowsUpdateHostTest, NoOfferEndsTheRun)
{
    host.checkForUpdate();
    EXPECT_EQ(host.phase(), Phase::Checking);
    host.checkForUpdate(); // while one runs
    EXPECT_EQ(checks.asked(), 1);
    checks.resolve(0, std::nullopt);
    EXPECT_EQ(host.phase(), Phase::NoOffer);
    // NoOffer is final for the run: neither another call nor a minute of waiting asks again, so
    // the count stays at 1.
    host.checkForUpdate();
    fakeClock.advance(60000);
    EXPECT_EQ(checks.asked(), 1);
    EXPECT_EQ(offers.count(), 0);
}

TEST_F(WindowsUpdateHostTest, LaterEndsTheRunAndDismissalChecksAgainAfterHalfASecond)
{
    checkAnswering(kOffer);
    EXPECT_EQ(host.phase(), Phase::Offered);
    EXPECT_EQ(offers.count(), 1);
    EXPECT_EQ(host.offerTitle(), QStringLiteral("Velmora 1.4.0 disponible"));
    EXPECT_EQ(host.offerNotes(), QStringLiteral("Corrections."));
    EXPECT_FALSE(host.offerMandatory());

    // Removed without an answer: the whole check again, manifest included, 500 ms later.
    host.answerOffer(Answer::NoAnswer);
    EXPECT_EQ(host.phase(), Phase::NotStarted);
    // Pins the delay exactly: at 499 ms there is still one check, and the next millisecond starts
    // the second.
    fakeClock.advance(499);
    EXPECT_EQ(checks.asked(), 1);
    fakeClock.advance(1);
    ASSERT_EQ(checks.asked(), 2);
    checks.resolve(0, kOffer);
    EXPECT_EQ(offers.count(), 2);

    // "Plus tard": nothing more in this run.
    host.answerOffer(Answer::Later);
    // Unlike a dismissal, this is an answer, so no timer is started and further checks are
    // refused.
    EXPECT_EQ(host.phase(), Phase::Postponed);
    host.checkForUpdate();
    fakeClock.advance(60000);
    EXPECT_EQ(checks.asked(), 2);
    host.answerOffer(Answer::UpdateNow); // a late answer changes nothing
    EXPECT_TRUE(downloaded.empty());
}

TEST_F(WindowsUpdateHostTest, WaitsForTheNavigatorWithFullChecks)
{
    // The offer arrives but cannot be shown, so it is dropped and a complete check follows 500 ms
    // later.
    host.setNavigatorReady(false);
    checkAnswering(kOffer);
    EXPECT_EQ(offers.count(), 0);
    fakeClock.advance(500);
    ASSERT_EQ(checks.asked(), 2);
    // Set while the second check is still running, which shows that readiness is looked at when
    // the answer arrives and not when the check starts.
    host.setNavigatorReady(true);
    checks.resolve(0, kOffer);
    EXPECT_EQ(offers.count(), 1);
}

TEST_F(WindowsUpdateHostTest, AcceptedDownloadsWithProgressThenInstalls)
{
    checkAnswering(kOffer);
    host.answerOffer(Answer::UpdateNow);
    EXPECT_EQ(host.phase(), Phase::Downloading);
    EXPECT_EQ(progressOpens.count(), 1);
    ASSERT_EQ(downloaded.size(), 1u);
    EXPECT_EQ(downloaded[0], kOffer);
    // Before the first report the progress is a known zero, so the label starts at "0 %" and not
    // at the text for an unknown size.
    EXPECT_TRUE(host.progressKnown());
    EXPECT_EQ(host.progressLabel(), QStringLiteral("0 %"));

    // 456 of 1000 is 0.456, and 45.6 % is rounded to 46 for the label while progress() keeps the
    // exact fraction.
    progress(456, 1000);
    EXPECT_DOUBLE_EQ(host.progress(), 0.456);
    EXPECT_EQ(host.progressLabel(), QStringLiteral("46 %"));
    // A total of -1 means the size is unknown, so a known percentage can turn back into the plain
    // label during a download.
    progress(4096, -1);
    EXPECT_FALSE(host.progressKnown());
    EXPECT_EQ(host.progressLabel(), QStringLiteral("Téléchargement…"));

    downloads.resolve(0, QStringLiteral("/tmp/Velmora-Update/Velmora-Setup-1.4.0.exe"));
    // The progress dialog closes and the installer receives the downloaded path as soon as the
    // download is answered, without events being processed.
    EXPECT_EQ(progressCloses.count(), 1);
    EXPECT_EQ(installed, std::vector<QString>{QStringLiteral("/tmp/Velmora-Update/Velmora-Setup-1.4.0.exe")});
    EXPECT_EQ(host.phase(), Phase::Installing);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(WindowsUpdateHostTest, EveryFailureShowsTheErrorOnce)
{
    for (bool failAtInstall : {false, true}) {
        SCOPED_TRACE(failAtInstall ? "installer start" : "download");
        // Failed is a final phase, so each kind of failure needs a new host. It gets its own spies
        // too, because the fixture's spies watch the other host.
        WindowsUpdateHostState fresh;
        fresh.setActive(true);
        fresh.setNavigatorReady(true);
        installFails = failAtInstall;
        fresh.setOperations({[this] { return checks.next(); },
            [this](WindowsUpdateInfo, http::ProgressCallback) { return downloads.next(); },
            [this](QString file) -> QCoro::Task<void> {
                installed.push_back(file);
                if (installFails)
                    throw std::runtime_error("no start");
                co_return;
            }});
        QSignalSpy closes(&fresh, &WindowsUpdateHostState::progressCloseRequested);
        QSignalSpy failures(&fresh, &WindowsUpdateHostState::errorRequested);
        fresh.checkForUpdate();
        checks.resolve(0, kOffer);
        fresh.answerOffer(Answer::UpdateNow);
        if (failAtInstall)
            downloads.resolve(0, QStringLiteral("/tmp/setup.exe"));
        else
            downloads.fail(0, "Installateur téléchargé invalide.");
        EXPECT_EQ(fresh.phase(), Phase::Failed);
        // The progress dialog closes once whether the download or the installer start failed, so
        // the error is not left behind it.
        EXPECT_EQ(closes.count(), 1);
        EXPECT_EQ(failures.count(), 1);
        fresh.checkForUpdate();
        fakeClock.advance(60000);
        EXPECT_EQ(checks.pending(), 0) << "no new offer in this run";
    }
}

TEST_F(WindowsUpdateHostTest, InactiveHostAndLateAnswersDoNothing)
{
    host.setActive(false);
    host.checkForUpdate();
    EXPECT_EQ(checks.asked(), 0);

    // A host that left the view while its check ran ignores the answer.
    auto gone = std::make_unique<WindowsUpdateHostState>();
    gone->setActive(true);
    gone->setNavigatorReady(true);
    // The host is destroyed before any offer, so the download and install operations can stay
    // empty.
    gone->setOperations({[this] { return checks.next(); }, {}, {}});
    gone->checkForUpdate();
    gone.reset();
    // The answer comes after the host's destruction. It must neither use the destroyed object nor
    // schedule another check, so the count stays at the single check this host asked for.
    checks.resolve(0, kOffer);
    fakeClock.advance(1000);
    EXPECT_EQ(checks.asked(), 1);
}

TEST(WindowsUpdateProgress, ShowsWholePercentagesClamped)
{
    // Values are limited to the range 0 to 1 and rounded to the nearest percent: 0.005 is 0.5 %
    // and becomes 1, 0.994 becomes 99, and 1.7 becomes 100. A missing value gives the text without
    // a number.
    const std::vector<std::pair<std::optional<double>, QString>> cases = {
        {std::nullopt, QStringLiteral("Téléchargement…")},
        {0.0, QStringLiteral("0 %")},
        {0.456, QStringLiteral("46 %")},
        {0.005, QStringLiteral("1 %")},
        {0.994, QStringLiteral("99 %")},
        {1.0, QStringLiteral("100 %")},
        {1.7, QStringLiteral("100 %")},
        {-0.3, QStringLiteral("0 %")},
    };
    for (const auto& [value, label] : cases)
        EXPECT_EQ(WindowsUpdateHostState::progressLabelFor(value), label);
    // A total of zero or less gives no fraction, which avoids dividing by zero and showing a
    // meaningless percentage.
    EXPECT_EQ(WindowsUpdateHostState::progressFor(10, 0), std::nullopt);
    EXPECT_EQ(WindowsUpdateHostState::progressFor(10, -1), std::nullopt);
    EXPECT_EQ(WindowsUpdateHostState::progressFor(50, 200), 0.25);
}
