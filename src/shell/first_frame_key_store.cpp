#include "shell/first_frame_key_store.h"

#include <QCoroSignal>
#include <QQuickWindow>
#include <QTimer>

namespace velmora {

FirstFrameGate::FirstFrameGate(QQuickWindow* window, int fallbackMs)
{
    // frameSwapped comes from the render thread: the gate opens on its own thread.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameGate::open,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(fallbackMs, this, &FirstFrameGate::open);
}

void FirstFrameGate::open()
{
    if (open_)
        return;
    open_ = true;
    emit opened();
}

FirstFrameKeyStore::FirstFrameKeyStore(
    std::unique_ptr<platform::KeyStore> inner, QQuickWindow* window, int fallbackMs)
    : inner_(std::move(inner))
    , gate_(std::make_unique<FirstFrameGate>(window, fallbackMs))
{ }

FirstFrameKeyStore::~FirstFrameKeyStore() = default;

QCoro::Task<void> FirstFrameKeyStore::untilOpen()
{
    if (!gate_->isOpen())
        co_await qCoro(gate_.get(), &FirstFrameGate::opened);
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
