/*
 * Drives the Windows update through a phase machine: a check after the first drawn frame, an
 * offer, then the download and the installer hand-off, or an error. The view calls in with a
 * window, a readiness flag and answers, and hears back through signals. The checking flag is the
 * gate against a second check; it is cleared only when a check has to be repeated, so other
 * endings are final for the run. Both coroutines can outlive the object and test a guarded pointer
 * after waiting.
 */
#include "services/windows_update_host.h"

#include "utils/start_detached.h"
#include "utils/log.h"

#include <QQuickWindow>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace velmora {

WindowsUpdateOperations WindowsUpdateOperations::service()
{
    return {
        &WindowsUpdateService::check, &WindowsUpdateService::download, &WindowsUpdateService::installAndQuit};
}

WindowsUpdateHostState::WindowsUpdateHostState(QObject* parent)
    : QObject(parent)
    , operations_(WindowsUpdateOperations::service())
    , active_(activeByDefault())
{ }

WindowsUpdateHostState::~WindowsUpdateHostState() = default;

bool WindowsUpdateHostState::activeByDefault()
{
#ifdef _WIN32
    return true;
#else
    return qEnvironmentVariable("VELMORA_WINDOWS_UPDATE") == QLatin1String("1");
#endif
}

// A check or download already under way holds its own copies and finishes with the old operations.
void WindowsUpdateHostState::setOperations(WindowsUpdateOperations operations)
{
    operations_ = std::move(operations);
}

void WindowsUpdateHostState::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    emit activeChanged();
}

// Setting this starts nothing by itself. The flag is read after the check, before the download and
// once it ends; the retry timer is what picks up a late page.
void WindowsUpdateHostState::setNavigatorReady(bool ready)
{
    if (navigatorReady_ == ready)
        return;
    navigatorReady_ = ready;
    emit navigatorReadyChanged();
}

QString WindowsUpdateHostState::offerTitle() const
{
    return offer_ ? QStringLiteral("Velmora %1 disponible").arg(offer_->version) : QString();
}

QString WindowsUpdateHostState::progressLabel() const
{
    return progressLabelFor(progress_);
}

QString WindowsUpdateHostState::offerIntro() const
{
    return QStringLiteral("Une nouvelle version de Velmora est disponible pour Windows.");
}

QString WindowsUpdateHostState::offerOutro() const
{
    return QStringLiteral(
        "L'application téléchargera l'installateur puis redémarrera pour terminer la mise à jour.");
}

QString WindowsUpdateHostState::laterText() const
{
    return QStringLiteral("Plus tard");
}

QString WindowsUpdateHostState::updateText() const
{
    return QStringLiteral("Mettre à jour");
}

QString WindowsUpdateHostState::progressTitle() const
{
    return QStringLiteral("Mise à jour de Velmora");
}

QString WindowsUpdateHostState::progressIntro() const
{
    return QStringLiteral("Téléchargement de la nouvelle version…");
}

QString WindowsUpdateHostState::errorTitle() const
{
    return QStringLiteral("Mise à jour impossible");
}

QString WindowsUpdateHostState::errorText() const
{
    return QStringLiteral("Impossible de télécharger la mise à jour. Velmora continue normalement.");
}

QString WindowsUpdateHostState::okText() const
{
    return QStringLiteral("OK");
}

// 512 of 2048 bytes gives 0.25. The ratio is not clamped here, so more bytes than announced give a
// value above 1.
std::optional<double> WindowsUpdateHostState::progressFor(qint64 received, qint64 total)
{
    if (total <= 0)
        return std::nullopt;
    return static_cast<double>(received) / static_cast<double>(total);
}

// 0.256 becomes 25.6 and shows as "26 %"; 1.2 is held at "100 %".
QString WindowsUpdateHostState::progressLabelFor(std::optional<double> progress)
{
    if (!progress)
        return QStringLiteral("Téléchargement…");
    const double percent = std::clamp(*progress * 100.0, 0.0, 100.0);
    return QStringLiteral("%1 %").arg(std::lround(percent));
}

void WindowsUpdateHostState::startAfterNextFrame(QQuickWindow* window)
{
    if (started_ || !window)
        return;
    started_ = true;
    // frameSwapped may come from the render thread: queued to this object's thread.
    connect(window, &QQuickWindow::frameSwapped, this, &WindowsUpdateHostState::checkForUpdate,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Asks for a frame: an idle window draws none, and frameSwapped would not come.
    window->update();
}

void WindowsUpdateHostState::checkForUpdate()
{
    if (!active_ || checking_)
        return;
    checking_ = true;
    startDetached(runCheck(), lcUpdate());
}

QCoro::Task<void> WindowsUpdateHostState::runCheck()
{
    QPointer<WindowsUpdateHostState> self(this);
    setPhase(Phase::Checking);
    // A copy in the coroutine's frame, so the callable outlives the wait even if this object or
    // operations_ goes.
    const auto check = operations_.check;
    const std::optional<WindowsUpdateInfo> result = co_await check();
    if (!self)
        co_return;
    if (!result) {
        // checking_ stays set: no other check in this run.
        setPhase(Phase::NoOffer);
        co_return;
    }
    if (!navigatorReady_) {
        // No page to show the offer on yet: the whole check again, shortly.
        retryLater();
        co_return;
    }
    // Stored and announced first, so handlers of the next two signals read the new title and
    // notes.
    offer_ = result;
    emit offerChanged();
    setPhase(Phase::Offered);
    emit offerRequested();
}

// Counts in the Offered phase alone: once an answer has moved the phase on, a second one, such as
// the dialog closing after a button, is dropped.
void WindowsUpdateHostState::answerOffer(Answer answer)
{
    if (phase_ != Phase::Offered || !offer_)
        return;
    switch (answer) {
    case Answer::UpdateNow:
        startDetached(downloadAndInstall(*offer_), lcUpdate());
        break;
    case Answer::Later:
        setPhase(Phase::Postponed);
        break;
    case Answer::NoAnswer:
        retryLater();
        break;
    }
}

// The flag must fall before the phase changes, since `checking` is notified through phaseChanged,
// and before the timer fires, or checkForUpdate() would return at once.
void WindowsUpdateHostState::retryLater()
{
    checking_ = false;
    setPhase(Phase::NotStarted);
    retry_ = platform::Clock::instance().startTimer(retryDelayMs, false, [this] { checkForUpdate(); });
}

QCoro::Task<void> WindowsUpdateHostState::downloadAndInstall(WindowsUpdateInfo info)
{
    QPointer<WindowsUpdateHostState> self(this);
    if (!navigatorReady_)
        co_return;
    setProgress(0.0);
    progressOpen_ = true;
    setPhase(Phase::Downloading);
    emit progressRequested();

    const auto download = operations_.download;
    const auto install = operations_.installAndQuit;
    bool failed = false;
    try {
        // Named, not a temporary of the co_await expression (g++ 12 destroys those twice).
        http::ProgressCallback onProgress = [self](qint64 received, qint64 total) {
            if (self)
                self->setProgress(progressFor(received, total));
        };
        const QString file = co_await download(info, std::move(onProgress));
        if (!self || !self->navigatorReady_)
            co_return;
        closeProgressDialog();
        setPhase(Phase::Installing);
        // A failure here lands in the same handlers as a failed download; the dialog is already
        // closed by then, so the second closeProgressDialog() emits nothing.
        co_await install(file);
    } catch (const std::exception& e) {
        qCDebug(lcUpdate).noquote() << "mise à jour en échec :" << e.what();
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (!failed || !self || !self->navigatorReady_)
        co_return;
    closeProgressDialog();
    // checking_ stays set: no new offer in this run.
    setPhase(Phase::Failed);
    emit errorRequested();
}

// Emits the request only while the dialog is thought open, so it can be called twice; the progress
// becomes unknown either way.
void WindowsUpdateHostState::closeProgressDialog()
{
    if (progressOpen_) {
        progressOpen_ = false;
        emit progressCloseRequested();
    }
    setProgress(std::nullopt);
}

// The download goes on; only the later close request is dropped.
void WindowsUpdateHostState::progressDialogClosed()
{
    progressOpen_ = false;
}

void WindowsUpdateHostState::setPhase(Phase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged();
}

void WindowsUpdateHostState::setProgress(std::optional<double> progress)
{
    if (progress_ == progress)
        return;
    progress_ = progress;
    emit progressChanged();
}

} // namespace velmora
