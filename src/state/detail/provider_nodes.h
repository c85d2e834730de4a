/*
 * Holds provider values and runs the functions that produce them. NodeBase decides when to compute
 * and calls run(); synchronous nodes store the result at once, while asynchronous ones publish a
 * loading value, start a task and store its data or error when it settles. Everything passes
 * through setValue(), where an equal value stops the change from spreading. An answer counts only
 * while its computation id is both current and pending. SettledWait lets a coroutine sleep until
 * such a node settles.
 */
#pragma once
// The typed nodes behind the provider descriptors of state/providers.h.
#include "state/async_value.h"
#include "state/provider_container.h"

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace velmora {

template <class T>
class Notifier;
template <class T>
class AsyncNotifier;

namespace detail {

template <class V>
class ValueNode : public NodeBase {
public:
    using NodeBase::NodeBase;

    bool hasValue() const { return value_.has_value(); }
    const V& value() const { return *value_; }
    // Rethrows a failed computation before looking at the value, because value_ still holds the
    // last good one after a failure. The logic_error is for a node that never got a value, such as
    // one disposed before its first run.
    V get()
    {
        ensureFresh();
        rethrowIfFailed();
        if (!value_)
            throw std::logic_error("provider \"" + key().name + "\" has no value");
        return *value_;
    }
    // An equal value is dropped without notice: dependents in state Check then return to Fresh
    // without running, and no listener is queued.
    void setValue(V value)
    {
        if (value_ && equalValues(*value_, value))
            return;
        value_ = std::move(value);
        valueChanged();
    }

private:
    std::optional<V> value_;
};

// Compares with the value it last delivered, not with every value set. If last_ is 1 and one Batch
// sets 2 and then 1, the flush finds 1 equal to 1 and the callback does not run.
template <class V>
class Listener final : public ListenerBase {
public:
    using Callback = std::function<void(const V& previous, const V& next)>;
    Listener(std::optional<V> last, Callback callback)
        : last_(std::move(last))
        , callback_(std::move(callback))
    { }

    void deliver(NodeBase& node) override
    {
        // Unchecked cast: a Listener<V> may only be added to a ValueNode<V>.
        auto& n = static_cast<ValueNode<V>&>(node);
        if (!n.hasValue())
            return;
        V next = n.value();
        if (last_ && equalValues(*last_, next))
            return;
        V previous = last_ ? std::move(*last_) : next;
        // Stored before the call, so a callback that throws is not given the same change again.
        last_ = next;
        callback_(previous, next);
    }

private:
    std::optional<V> last_;
    Callback callback_;
};

template <class T>
class ComputedNode final : public ValueNode<T> {
public:
    using Function = std::function<T(Ref&)>;
    ComputedNode(ProviderContainer& c, const ProviderKey& key, Lifetime lifetime, Function fn)
        : ValueNode<T>(c, key, lifetime)
        , fn_(std::move(fn))
    { }

protected:
    void run(Ref& ref, Reason) override { this->setValue(fn_(ref)); }

private:
    Function fn_;
};

// Life of one computation: begin() publishes the loading value, start() launches the task,
// settle() awaits it and finish() stores the outcome.
template <class T>
class AsyncNode : public ValueNode<AsyncValue<T>> {
public:
    using ValueNode<AsyncValue<T>>::ValueNode;

    // A value set from outside ends the computation in flight: its answer is dropped.
    void replaceState(AsyncValue<T> value)
    {
        ProviderContainer::Batch batch(this->container());
        this->ensureFresh(); // a stale build would otherwise overwrite it at the next read
        // The computation id stays current here, so clearing pendingId_ is what makes finish()
        // reject the running task's answer.
        pendingId_ = 0;
        this->setValue(std::move(value));
    }

protected:
    void begin(Reason reason)
    {
        pendingId_ = this->computationId();
        // Dependents that await the answer restart even if the loading value below equals the
        // present one and setValue() tells nobody.
        this->computationStarted();
        AsyncValue<T> next;
        if (this->hasValue()) {
            // An own refresh keeps what is shown; a changed dependency shows loading.
            next = reason == Reason::Refresh ? this->value().refreshing() : this->value().reloading();
        }
        this->setValue(std::move(next));
    }

    template <class Start>
    void start(Start&& startTask, std::shared_ptr<void> keepAlive = {})
    {
        std::optional<QCoro::Task<T>> task;
        try {
            // A function that throws before returning a task ends as an error value, just like a
            // task that fails later.
            task.emplace(startTask());
        } catch (...) {
            finish(this->computationId(), std::nullopt, std::current_exception());
            return;
        }
        // The returned task is not kept: a QCoro coroutine starts at once and runs on without it.
        // If the task is already done, finish() runs before run() returns, so listeners never see
        // the loading value.
        settle(std::static_pointer_cast<AsyncNode>(this->shared_from_this()), this->computationId(),
            std::move(*task), std::move(keepAlive));
    }

private:
    // Holds the node weakly, so a pending task does not keep a disposed node alive. keepAlive does
    // hold the object whose member coroutine is running.
    static QCoro::Task<> settle(
        std::weak_ptr<AsyncNode> node, std::uint64_t id, QCoro::Task<T> task, std::shared_ptr<void> keepAlive)
    {
        std::optional<T> data;
        std::exception_ptr error;
        try {
            data.emplace(co_await task);
        } catch (const DiscardedComputation&) {
            co_return;
        } catch (...) {
            error = std::current_exception();
        }
        if (auto n = node.lock())
            n->finish(id, std::move(data), error);
        (void)keepAlive;
    }

    void finish(std::uint64_t id, std::optional<T> data, std::exception_ptr error)
    {
        // Example: computation 3 is pending when a refresh starts 4; the answer carrying id 3 no
        // longer matches and is dropped.
        if (!this->isCurrent(id) || pendingId_ != id)
            return; // a discarded computation's late answer
        pendingId_ = 0;
        ProviderContainer::Batch batch(this->container());
        if (error) {
            // Data that is still held goes along with the error, so a failed refresh need not
            // blank what is shown.
            std::optional<T> previous;
            if (this->hasValue() && this->value().hasData())
                previous = this->value().data();
            this->setValue(AsyncValue<T>::error(error, std::move(previous)));
        } else {
            this->setValue(AsyncValue<T>::data(std::move(*data)));
        }
    }

    // Id of the computation whose answer is awaited; 0 when none is.
    std::uint64_t pendingId_ = 0;
};

template <class T>
class FutureNode final : public AsyncNode<T> {
public:
    using Function = std::function<QCoro::Task<T>(Ref)>;
    FutureNode(ProviderContainer& c, const ProviderKey& key, Lifetime lifetime, Function fn)
        : AsyncNode<T>(c, key, lifetime)
        , fn_(std::move(fn))
    { }

protected:
    void run(Ref& ref, Reason reason) override
    {
        this->begin(reason);
        // fn_ takes its Ref by value, so a coroutine owns a copy; the one passed here dies when
        // recompute() returns.
        this->start([&] { return fn_(ref); });
    }

private:
    Function fn_;
};

// The notifier is made once with the node, and each recomputation calls build() on that same
// object: fields it sets itself survive a refresh.
template <class N>
class NotifierNode final : public ValueNode<typename N::Value> {
public:
    using Factory = std::function<std::shared_ptr<N>()>;
    NotifierNode(ProviderContainer& c, const ProviderKey& key, Lifetime lifetime, const Factory& factory)
        : ValueNode<typename N::Value>(c, key, lifetime)
        , notifier_(factory())
    { }
    std::shared_ptr<N> notifier() const { return notifier_; }

protected:
    void run(Ref& ref, Reason) override
    {
        Notifier<typename N::Value>& base = *notifier_;
        base.node_ = std::static_pointer_cast<ValueNode<typename N::Value>>(this->shared_from_this());
        base.ref_ = ref;
        this->setValue(base.build(ref));
    }

private:
    std::shared_ptr<N> notifier_;
};

template <class N>
class AsyncNotifierNode final : public AsyncNode<typename N::Data> {
public:
    using Factory = std::function<std::shared_ptr<N>()>;
    AsyncNotifierNode(ProviderContainer& c, const ProviderKey& key, Lifetime lifetime, const Factory& factory)
        : AsyncNode<typename N::Data>(c, key, lifetime)
        , notifier_(factory())
    { }
    std::shared_ptr<N> notifier() const { return notifier_; }

protected:
    void run(Ref& ref, Reason reason) override
    {
        AsyncNotifier<typename N::Data>& base = *notifier_;
        base.node_ = std::static_pointer_cast<AsyncNode<typename N::Data>>(this->shared_from_this());
        base.ref_ = ref;
        this->begin(reason);
        // build() may be a coroutine that uses the notifier after a suspension, so the notifier is
        // kept alive until the task settles.
        this->start([&] { return base.build(ref); }, notifier_);
    }

private:
    std::shared_ptr<N> notifier_;
};

// What every descriptor holds: its identity, its lifetime and its computation.
template <class NodeT, class FunctionT>
class Descriptor {
public:
    using Node = NodeT;
    const ProviderKey& key() const { return key_; }
    Lifetime lifetime() const { return lifetime_; }
    // The key comes from the caller, not from key_: an override's node must carry the key it was
    // requested under.
    std::shared_ptr<NodeT> makeNode(ProviderContainer& c, const ProviderKey& key) const
    {
        return std::make_shared<NodeT>(c, key, lifetime_, function_);
    }

protected:
    Descriptor(ProviderKey key, FunctionT fn, Lifetime lifetime)
        : key_(std::move(key))
        , function_(std::move(fn))
        , lifetime_(lifetime)
    { }

private:
    ProviderKey key_;
    FunctionT function_;
    Lifetime lifetime_;
};

template <class T, class F>
std::function<T(Ref&)> syncFunction(F fn)
{
    if constexpr (std::is_invocable_v<F&, Ref&>)
        return fn;
    else
        return [fn = std::move(fn)](Ref&) mutable -> T { return fn(); };
}

// Waits until an asynchronous node holds a settled value (not loading). The
// wait is a named local of the waiting coroutine and co_await takes its trivial
// awaiter: g++ 12 copies or destroys twice awaiters that own resources.
template <class T>
class SettledWait {
public:
    explicit SettledWait(std::shared_ptr<ValueNode<AsyncValue<T>>> node)
        : node_(std::move(node))
    { }
    // The listener captures this, so the wait must stay at one address.
    SettledWait(const SettledWait&) = delete;
    SettledWait& operator=(const SettledWait&) = delete;
    // If the waiting coroutine is destroyed while suspended, this detaches the listener before it
    // can resume a dead handle.
    ~SettledWait() { release(); }

    struct Awaiter {
        SettledWait* wait;
        // Does not test the value: await only a node that is loading, since a value already
        // settled becomes the baseline and wakes nobody.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const { wait->subscribe(handle); }
        AsyncValue<T> await_resume() const { return std::move(*wait->result_); }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    void subscribe(std::coroutine_handle<> handle)
    {
        listener_ = std::make_shared<Listener<AsyncValue<T>>>(
            node_->value(), [this, handle](const AsyncValue<T>&, const AsyncValue<T>& next) {
                if (next.isLoading())
                    return;
                result_ = next;
                // Drops the wait's own reference to this running callback; the list copied in
                // NodeBase::deliver() keeps it alive until it returns.
                release();
                handle.resume(); // this wait may be gone afterwards: nothing of it is used
            });
        node_->addListener(listener_);
    }
    void release()
    {
        if (!listener_)
            return;
        // A delivery pass already under way works on a copy of the list and skips this listener by
        // its flag.
        listener_->removed = true;
        node_->removeListener(listener_.get());
        node_->container().scheduleCollect(*node_);
        listener_.reset();
    }

    std::shared_ptr<ValueNode<AsyncValue<T>>> node_;
    std::shared_ptr<Listener<AsyncValue<T>>> listener_;
    std::optional<AsyncValue<T>> result_;
};

} // namespace detail

} // namespace velmora
