#include "platform/key_store.h"

#include "platform/clock.h"
#include "utils/log.h"

#include <coroutine>
#include <exception>
#include <functional>

namespace velmora::platform {

namespace {

// One call to the backend, shared with the coroutine running it so that a
// late end finds it still there.
struct Call {
    std::coroutine_handle<> waiter;
    bool ended = false;
    bool givenUp = false;
    std::optional<QString> value;
    std::exception_ptr error;
    TimerHandle deadline;

    void wake()
    {
        deadline.cancel();
        if (const auto waiting = std::exchange(waiter, nullptr))
            waiting.resume();
    }
};

struct UntilEndOrLimit {
    Call& call;
    bool await_ready() const noexcept { return call.ended; }
    void await_suspend(std::coroutine_handle<> handle) { call.waiter = handle; }
    void await_resume() const noexcept { }
};

QCoro::Task<std::optional<QString>> noValue(QCoro::Task<void> work)
{
    co_await work;
    co_return std::nullopt;
}

// The backend's answer, or none with `inTime` false once the limit passed.
// While a call given up has not ended, the store counts as unavailable and
// later calls are given up at once: a hung Secret Service holds every one.
QCoro::Task<std::optional<QString>> withinLimit(
    std::function<QCoro::Task<std::optional<QString>>()> start, std::shared_ptr<int> late, bool* inTime)
{
    *inTime = false;
    if (*late > 0)
        co_return std::nullopt;
    auto call = std::make_shared<Call>();
    // Runs at once up to its first wait.
    auto runner = [](QCoro::Task<std::optional<QString>> work, std::shared_ptr<Call> call,
                      std::shared_ptr<int> late) -> QCoro::Task<void> {
        try {
            call->value = co_await work;
        } catch (...) {
            call->error = std::current_exception();
        }
        call->ended = true;
        if (call->givenUp)
            --*late;
        else
            call->wake();
    }(start(), call, late);
    if (!call->ended) {
        call->deadline = Clock::instance().startTimer(
            KeyStore::callLimitMs, false, [weak = std::weak_ptr<Call>(call), late] {
                const auto held = weak.lock();
                if (!held || held->ended)
                    return;
                held->givenUp = true;
                ++*late;
                held->wake();
            });
        co_await UntilEndOrLimit{*call};
    }
    if (!call->ended)
        co_return std::nullopt;
    if (call->error)
        std::rethrow_exception(call->error);
    *inTime = true;
    co_return std::move(call->value);
}

} // namespace

QCoro::Task<std::optional<QString>> KeyStore::read(QString key)
{
    try {
        bool inTime = false;
        // No temporaries inside co_await: g++ 12 may destroy them twice.
        auto call = withinLimit([this, key] { return readEntry(key); }, lateCalls_, &inTime);
        auto value = co_await call;
        if (inTime)
            co_return value;
        qCDebug(lcKeyStore).noquote() << "lecture sans réponse, clé absente :" << key;
    } catch (const std::exception& e) {
        qCDebug(lcKeyStore).noquote() << "lecture impossible, clé absente :" << key << "-" << e.what();
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "lecture impossible, clé absente :" << key;
    }
    co_return std::nullopt;
}

QCoro::Task<void> KeyStore::write(QString key, QString value)
{
    bool inTime = false;
    try {
        auto call =
            withinLimit([this, key, value] { return noValue(writeEntry(key, value)); }, lateCalls_, &inTime);
        co_await call;
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "écriture impossible :" << key;
        throw;
    }
    if (!inTime) {
        qCDebug(lcKeyStore).noquote() << "écriture sans réponse :" << key;
        throw KeyStoreError("Trousseau indisponible.");
    }
}

QCoro::Task<void> KeyStore::remove(QString key)
{
    bool inTime = false;
    try {
        auto call = withinLimit([this, key] { return noValue(removeEntry(key)); }, lateCalls_, &inTime);
        co_await call;
    } catch (...) {
        qCDebug(lcKeyStore).noquote() << "suppression impossible :" << key;
        throw;
    }
    if (!inTime) {
        qCDebug(lcKeyStore).noquote() << "suppression sans réponse :" << key;
        throw KeyStoreError("Trousseau indisponible.");
    }
}

} // namespace velmora::platform
