/*
 * Drives one video engine through opening, playing, retrying and a final stop, and mirrors its
 * state for the page. start() creates the engine once, after the page's properties are set, and
 * both it and retry() open the stream through runStart(). The asynchronous steps can outlast the
 * object, so they check a shared alive flag before touching members. Once closing has begun, no
 * new opening or toggle is accepted.
 */
#include "screens/livetv/live_hls_player.h"

#include "api/server_addresses.h"
#include "utils/log.h"
#include "utils/start_detached.h"

namespace velmora {

bool togglesLivePlayback(int key, bool autoRepeat)
{
    return !autoRepeat &&
        (key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter);
}

LiveHlsPlayerState::LiveHlsPlayerState(QObject* parent)
    : QObject(parent)
{ }

// The flag is cleared first, so a suspended runStart() or runClose() that resumes later leaves the
// members alone. Disconnecting before dispose() keeps the engine's last signals from reaching a
// half-destroyed object.
LiveHlsPlayerState::~LiveHlsPlayerState()
{
    *alive_ = false;
    awake_.release();
    if (engine_) {
        engine_->disconnect(this);
        engine_->dispose();
    }
}

void LiveHlsPlayerState::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

void LiveHlsPlayerState::setSourceUrl(const QString& url)
{
    if (url == sourceUrl_)
        return;
    sourceUrl_ = url;
    emit sourceUrlChanged();
}

void LiveHlsPlayerState::start()
{
    if (started_)
        return;
    started_ = true;
    engine_ = platform::createVideoEngine(developmentCaFileFor);
    // Errors can arrive long after a successful opening, so they end loading and playing here as
    // well as in runStart().
    connect(engine_.get(), &platform::VideoEngine::errorOccurred, this, [this](const QString& message) {
        error_ = message;
        loading_ = false;
        emit stateChanged();
        setPlaying(false);
    });
    connect(engine_.get(), &platform::VideoEngine::playingChanged, this, &LiveHlsPlayerState::setPlaying);
    awake_.watch(engine_.get());
    engine_->createVideoOutput();
    emit engineChanged();
    startDetached(runStart(), lcLiveHls());
}

QCoro::Task<void> LiveHlsPlayerState::runStart()
{
    // A retry during a pending opening stops here, so two openings never overlap on the same
    // engine.
    if (starting_ || closing_ || !engine_)
        co_return;
    starting_ = true;
    // The coroutine holds its own reference to the flag, which stays readable after the object is
    // gone.
    const std::shared_ptr<bool> alive = alive_;
    QString failure;
    bool failed = false;
    try {
        co_await engine_->open(sourceUrl_);
        if (!*alive)
            co_return;
        co_await engine_->play();
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!*alive)
        co_return;
    starting_ = false;
    // A page closed during the opening shows neither its result nor its error; runClose() takes it
    // from there.
    if (closing_)
        co_return;
    if (failed)
        error_ = failure;
    loading_ = false;
    emit stateChanged();
    // A failed opening leaves nothing playing, whatever the engine last said.
    if (failed)
        setPlaying(false);
}

void LiveHlsPlayerState::setPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    emit playingChanged();
}

void LiveHlsPlayerState::retry()
{
    // closing_ is never reset, so a page that is leaving cannot be reopened by a late retry.
    if (closing_)
        return;
    error_.clear();
    loading_ = true;
    emit stateChanged();
    startDetached(runStart(), lcLiveHls());
}

void LiveHlsPlayerState::togglePlayPause()
{
    if (!engine_ || closing_)
        return;
    startDetached(engine_->isPlaying() ? engine_->pause() : engine_->play(), lcLiveHls());
}

void LiveHlsPlayerState::close()
{
    if (closing_)
        return;
    closing_ = true;
    awake_.release();
    emit stateChanged();
    startDetached(runClose(), lcLiveHls());
}

QCoro::Task<void> LiveHlsPlayerState::runClose()
{
    // A failed stop is only logged, so the page still gets its request to leave. The flag is
    // checked again because the object may have been destroyed during the wait.
    const std::shared_ptr<bool> alive = alive_;
    if (engine_) {
        try {
            co_await engine_->stop();
        } catch (const std::exception& error) {
            qCDebug(lcLiveHls).noquote() << "stop:" << error.what();
        }
    }
    if (*alive)
        emit leaveRequested();
}

} // namespace velmora
