/*
 * Each operation logs itself, passes the gate, then checks its failure flag and touches the map,
 * so a held call obeys the flags and entries found at release.
 */
#include "memory_key_store.h"

namespace velmora::test {

void MemoryKeyStore::release()
{
    held_ = false;
    // Emptied before resuming: a resumed coroutine may call hold() and queue again, which would
    // upset a loop over waiting_ itself.
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto h : waiting)
        h.resume();
}

QCoro::Task<std::optional<QString>> MemoryKeyStore::readEntry(QString key)
{
    operations << QStringLiteral("read:") + key;
    co_await Gate{*this};
    if (failReads)
        throw platform::KeyStoreError("lecture refusée");
    const auto it = entries.constFind(key);
    co_return it == entries.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> MemoryKeyStore::writeEntry(QString key, QString value)
{
    operations << QStringLiteral("write:") + key;
    co_await Gate{*this};
    if (failWrites)
        throw platform::KeyStoreError("écriture refusée");
    entries.insert(key, value);
}

QCoro::Task<void> MemoryKeyStore::removeEntry(QString key)
{
    operations << QStringLiteral("remove:") + key;
    co_await Gate{*this};
    if (failWrites)
        throw platform::KeyStoreError("suppression refusée");
    entries.remove(key);
}

} // namespace velmora::test
