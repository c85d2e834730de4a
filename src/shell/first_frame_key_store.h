#pragma once
#include "platform/key_store.h"

#include <memory>

class QQuickWindow;

namespace velmora {

class FirstFrameWatch;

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
    std::unique_ptr<FirstFrameWatch> firstFrame_;
};

} // namespace velmora
