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

    // An absent key gives none; so does a store that cannot be read (logged
    // with the key's name only), so a caller always goes on.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Failures throw KeyStoreError.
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
};

} // namespace velmora::platform
