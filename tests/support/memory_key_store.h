#pragma once
#include "platform/key_store.h"

#include <QMap>
#include <QStringList>

#include <coroutine>
#include <vector>

namespace velmora::test {

// A key store in memory for unit tests: answers at once, or holds every
// answer until release(); reads or writes can be made to fail.
class MemoryKeyStore final : public platform::KeyStore {
public:
    QMap<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false; // writes and removes
    QStringList operations; // "read:key", "write:key", "remove:key", in call order

    void hold() { held_ = true; }
    void release();
    int waiting() const { return int(waiting_.size()); }

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override;
    QCoro::Task<void> writeEntry(QString key, QString value) override;
    QCoro::Task<void> removeEntry(QString key) override;

private:
    struct Gate {
        MemoryKeyStore& store;
        bool await_ready() const noexcept { return !store.held_; }
        void await_suspend(std::coroutine_handle<> h) { store.waiting_.push_back(h); }
        void await_resume() const noexcept { }
    };

    bool held_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace velmora::test
