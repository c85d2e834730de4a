/*
 * A coroutine calling next() parks its handle in a shared entry; resolve() or fail() takes that
 * entry out, stores the outcome and resumes the coroutine within the same call. Everything up to
 * its next suspension has thus run when the test gets control back.
 */
#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora::test {

// Asynchronous answers that a test gives by hand, in any order: next() waits
// until the test resolves or fails that request.
template <class T>
class ManualAnswers {
public:
    QCoro::Task<T> next(QString label = {})
    {
        auto entry = std::make_shared<Entry>();
        entry->label = std::move(label);
        pending_.push_back(entry);
        ++asked_;
        // The raw pointer stays valid because this frame's own shared entry outlives the wait.
        co_await Wait{entry.get()};
        if (entry->error)
            std::rethrow_exception(entry->error);
        co_return std::move(*entry->value);
    }

    int pending() const { return int(pending_.size()); }
    int asked() const { return asked_; }
    QStringList labels() const
    {
        QStringList out;
        for (const auto& e : pending_)
            out << e->label;
        return out;
    }
    void resolve(int index, T value)
    {
        // Taken out before resuming, since the resumed code may call next() and change the queue.
        auto entry = take(index);
        entry->value = std::move(value);
        entry->handle.resume();
    }
    void fail(int index, const std::string& message)
    {
        auto entry = take(index);
        entry->error = std::make_exception_ptr(std::runtime_error(message));
        entry->handle.resume();
    }

private:
    struct Entry {
        QString label;
        std::coroutine_handle<> handle;
        std::optional<T> value;
        std::exception_ptr error;
    };
    // Trivial on purpose: g++ 12 mishandles awaiters that own resources.
    struct Wait {
        Entry* entry;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { entry->handle = h; }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<Entry> take(int index)
    {
        if (index < 0 || index >= int(pending_.size()))
            throw std::out_of_range("no such pending answer");
        auto entry = pending_[index];
        // Later requests move down: after index 0 is answered, the former index 1 becomes 0.
        pending_.erase(pending_.begin() + index);
        return entry;
    }

    std::vector<std::shared_ptr<Entry>> pending_;
    // Counts every request made and does not fall when one is answered.
    int asked_ = 0;
};

} // namespace velmora::test
