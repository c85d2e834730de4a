#pragma once
#include "platform/key_store.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQuickWindow;

namespace velmora {

// Opens once, at the window's first frame or when the wait runs out.
class FirstFrameGate : public QObject {
    Q_OBJECT
public:
    // Waits at most fallbackMs for the first frame: a window that is never
    // exposed must not hold the gate for ever.
    FirstFrameGate(QQuickWindow* window, int fallbackMs);

    bool isOpen() const { return open_; }
    void open();

signals:
    void opened();

private:
    bool open_ = false;
};

// The system key store, whose work waits for the window's first frame: its
// first use loads the store's client library and opens a bus connection (or
// tries to launch one), which would otherwise delay the splash's first frame.
// The splash stays far longer than the wait, so nothing it shows changes.
class FirstFrameKeyStore final : public platform::KeyStore {
public:
    static constexpr int kFallbackMs = 1500;

    FirstFrameKeyStore(
        std::unique_ptr<platform::KeyStore> inner, QQuickWindow* window, int fallbackMs = kFallbackMs);
    ~FirstFrameKeyStore() override;

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override;
    QCoro::Task<void> writeEntry(QString key, QString value) override;
    QCoro::Task<void> removeEntry(QString key) override;

private:
    QCoro::Task<void> untilOpen();

    std::unique_ptr<platform::KeyStore> inner_;
    std::unique_ptr<FirstFrameGate> gate_;
};

} // namespace velmora
