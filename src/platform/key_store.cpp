#include "platform/key_store.h"

#include <QtDebug>

namespace velmora::platform {

QCoro::Task<std::optional<QString>> KeyStore::read(QString key)
{
    try {
        co_return co_await readEntry(key);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[KEYSTORE] lecture impossible, clé absente :" << key << "-" << e.what();
    } catch (...) {
        qDebug().noquote() << "[KEYSTORE] lecture impossible, clé absente :" << key;
    }
    co_return std::nullopt;
}

QCoro::Task<void> KeyStore::write(QString key, QString value)
{
    try {
        co_await writeEntry(key, std::move(value));
    } catch (...) {
        qDebug().noquote() << "[KEYSTORE] écriture impossible :" << key;
        throw;
    }
}

QCoro::Task<void> KeyStore::remove(QString key)
{
    try {
        co_await removeEntry(key);
    } catch (...) {
        qDebug().noquote() << "[KEYSTORE] suppression impossible :" << key;
        throw;
    }
}

} // namespace velmora::platform
