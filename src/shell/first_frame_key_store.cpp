/*
 * Puts a wait in front of another key store: each read, write or removal suspends until the first
 * frame, or the fallback delay, then goes to the inner store.
 */
#include "shell/first_frame_key_store.h"

#include "shell/first_frame_watch.h"

#include <QCoroSignal>

namespace velmora {

FirstFrameKeyStore::FirstFrameKeyStore(
    std::unique_ptr<platform::KeyStore> inner, QQuickWindow* window, int fallbackMs)
    : inner_(std::move(inner))
    , firstFrame_(std::make_unique<FirstFrameWatch>(window, fallbackMs))
{ }

// Defined here, where FirstFrameWatch is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
FirstFrameKeyStore::~FirstFrameKeyStore() = default;

QCoro::Task<void> FirstFrameKeyStore::untilOpen()
{
    // The signal comes once, so awaiting it after the frame would suspend for good.
    if (!firstFrame_->shown())
        co_await qCoro(firstFrame_.get(), &FirstFrameWatch::shownChanged);
}

QCoro::Task<std::optional<QString>> FirstFrameKeyStore::readEntry(QString key)
{
    co_await untilOpen();
    // The inner store already turns a failed read into an absent key.
    co_return co_await inner_->read(std::move(key));
}

QCoro::Task<void> FirstFrameKeyStore::writeEntry(QString key, QString value)
{
    co_await untilOpen();
    co_await inner_->write(std::move(key), std::move(value));
}

QCoro::Task<void> FirstFrameKeyStore::removeEntry(QString key)
{
    co_await untilOpen();
    co_await inner_->remove(std::move(key));
}

} // namespace velmora
