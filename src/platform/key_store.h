#pragma once
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora::platform {

class KeyStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's protected key-value store (Secret Service on Linux, DPAPI on
// Windows). Values never reach a log line.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // Each call ends within this many milliseconds of the process clock: past
    // it the store counts as unavailable (a stopped or hung Secret Service
    // lets every D-Bus message wait 25 s), and until that call has ended the
    // later ones fail at once.
    static constexpr int callLimitMs = 4000;

    // An absent key gives none; so does a store that cannot be read or does
    // not answer in time (logged with the key's name only), so a caller
    // always goes on.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Failures, an unanswered call included, throw KeyStoreError.
    QCoro::Task<void> write(QString key, QString value);
    // Removing an absent key succeeds; failures throw KeyStoreError.
    QCoro::Task<void> remove(QString key);

    // The platform's store, under the service name "Velmora".
    static std::unique_ptr<KeyStore> createSystem();

protected:
    // Backends: absent gives none, a failure throws.
    virtual QCoro::Task<std::optional<QString>> readEntry(QString key) = 0;
    virtual QCoro::Task<void> writeEntry(QString key, QString value) = 0;
    virtual QCoro::Task<void> removeEntry(QString key) = 0;

private:
    // Calls given up that have not ended yet; shared with them, as they may
    // end after the store.
    std::shared_ptr<int> lateCalls_ = std::make_shared<int>(0);
};

} // namespace velmora::platform
