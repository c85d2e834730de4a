#include "platform/key_store.h"

#include "utils/log.h"

namespace velmora::platform {

QCoro::Task<std::optional<QString>> KeyStore::read(QString key)
{
    try {
        co_return co_await readEntry(key);
    } catch (const std::exception& e) {
        qCDebug(lcKeyStore).noquote() << "lecture impossible, clé absente :" << key << "-" << e.what();
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "lecture impossible, clé absente :" << key;
    }
    co_return std::nullopt;
}

QCoro::Task<void> KeyStore::write(QString key, QString value)
{
    try {
        co_await writeEntry(key, std::move(value));
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "écriture impossible :" << key;
        throw;
    }
}

QCoro::Task<void> KeyStore::remove(QString key)
{
    try {
        co_await removeEntry(key);
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "suppression impossible :" << key;
        throw;
    }
}

} // namespace velmora::platform
