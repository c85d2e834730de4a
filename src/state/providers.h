#pragma once
// Provider kinds, declared as named global descriptors:
//
//   inline const auto countProvider = StateProvider<int>("count", [] { return 0; });
//   inline const auto doubledProvider = Provider<int>("doubled", [](Ref& ref) {
//       return ref.watch(countProvider) * 2; });
//   inline const auto itemProvider = FutureProviderFamily<Item, QString>("item",
//       [](Ref ref, QString id) -> QCoro::Task<Item> { ... }, Lifetime::AutoDispose);
//
// Synchronous computations take Ref&; coroutines take Ref and their key by value
// and capture nothing (the frame may outlive the descriptor's copy).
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
    V get()
    {
        ensureFresh();
        rethrowIfFailed();
        if (!value_)
            throw std::logic_error("provider \"" + key().name + "\" has no value");
        return *value_;
    }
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
        auto& n = static_cast<ValueNode<V>&>(node);
        if (!n.hasValue())
            return;
        V next = n.value();
        if (last_ && equalValues(*last_, next))
            return;
        V previous = last_ ? std::move(*last_) : next;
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

template <class T>
class AsyncNode : public ValueNode<AsyncValue<T>> {
public:
    using ValueNode<AsyncValue<T>>::ValueNode;

    // A value set from outside ends the computation in flight: its answer is dropped.
    void replaceState(AsyncValue<T> value)
    {
        ProviderContainer::Batch batch(this->container());
        this->ensureFresh(); // a stale build would otherwise overwrite it at the next read
        pendingId_ = 0;
        this->setValue(std::move(value));
    }

protected:
    void begin(Reason reason)
    {
        pendingId_ = this->computationId();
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
            task.emplace(startTask());
        } catch (...) {
            finish(this->computationId(), std::nullopt, std::current_exception());
            return;
        }
        settle(std::static_pointer_cast<AsyncNode>(this->shared_from_this()), this->computationId(),
            std::move(*task), std::move(keepAlive));
    }

private:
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
        if (!this->isCurrent(id) || pendingId_ != id)
            return; // a discarded computation's late answer
        pendingId_ = 0;
        ProviderContainer::Batch batch(this->container());
        if (error) {
            std::optional<T> previous;
            if (this->hasValue() && this->value().hasData())
                previous = this->value().data();
            this->setValue(AsyncValue<T>::error(error, std::move(previous)));
        } else {
            this->setValue(AsyncValue<T>::data(std::move(*data)));
        }
    }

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
        this->start([&] { return fn_(ref); });
    }

private:
    Function fn_;
};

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
    SettledWait(const SettledWait&) = delete;
    SettledWait& operator=(const SettledWait&) = delete;
    ~SettledWait() { release(); }

    struct Awaiter {
        SettledWait* wait;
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
                release();
                handle.resume(); // this wait may be gone afterwards: nothing of it is used
            });
        node_->addListener(listener_);
    }
    void release()
    {
        if (!listener_)
            return;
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

// A value computed from other providers (or a plain value made once).
template <class T>
class Provider : public detail::Descriptor<detail::ComputedNode<T>, std::function<T(Ref&)>> {
    using Base = detail::Descriptor<detail::ComputedNode<T>, std::function<T(Ref&)>>;

public:
    using Value = T;
    using Function = std::function<T(Ref&)>;
    template <class Key>
    using FamilyFunction = std::function<T(Ref&, Key)>;

    template <class F>
    Provider(std::string name, F fn, Lifetime lifetime = Lifetime::Kept)
        : Base({std::move(name), nullptr}, detail::syncFunction<T>(std::move(fn)), lifetime)
    { }
    Provider(detail::ProviderKey key, Function fn, Lifetime lifetime)
        : Base(std::move(key), std::move(fn), lifetime)
    { }
};

// A settable value; its function gives the initial value (again after an
// invalidation). Only its own type may be set or updated.
template <class T>
class StateProvider : public Provider<T> {
public:
    using Provider<T>::Provider;
};

// An asynchronous computation; its value is an AsyncValue<T>.
template <class T>
class FutureProvider : public detail::Descriptor<detail::FutureNode<T>, std::function<QCoro::Task<T>(Ref)>> {
    using Base = detail::Descriptor<detail::FutureNode<T>, std::function<QCoro::Task<T>(Ref)>>;

public:
    using Value = AsyncValue<T>;
    using Function = std::function<QCoro::Task<T>(Ref)>;
    template <class Key>
    using FamilyFunction = std::function<QCoro::Task<T>(Ref, Key)>;

    template <class F>
    FutureProvider(std::string name, F fn, Lifetime lifetime = Lifetime::Kept)
        : Base({std::move(name), nullptr}, Function(std::move(fn)), lifetime)
    { }
    FutureProvider(detail::ProviderKey key, Function fn, Lifetime lifetime)
        : Base(std::move(key), std::move(fn), lifetime)
    { }
};

// A class with state and methods: N derives from Notifier<T>.
template <class N>
class NotifierProvider
    : public detail::Descriptor<detail::NotifierNode<N>, std::function<std::shared_ptr<N>()>> {
    using Base = detail::Descriptor<detail::NotifierNode<N>, std::function<std::shared_ptr<N>()>>;

public:
    using Value = typename N::Value;
    using NotifierType = N;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierProvider(std::string name, Lifetime lifetime = Lifetime::Kept)
        : Base(
              {std::move(name), nullptr}, [] { return std::make_shared<N>(); }, lifetime)
    { }
    NotifierProvider(std::string name, Factory factory, Lifetime lifetime = Lifetime::Kept)
        : Base({std::move(name), nullptr}, std::move(factory), lifetime)
    { }
};

// A class with an asynchronously built state: N derives from AsyncNotifier<T>.
template <class N>
class AsyncNotifierProvider
    : public detail::Descriptor<detail::AsyncNotifierNode<N>, std::function<std::shared_ptr<N>()>> {
    using Base = detail::Descriptor<detail::AsyncNotifierNode<N>, std::function<std::shared_ptr<N>()>>;

public:
    using Value = AsyncValue<typename N::Data>;
    using NotifierType = N;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit AsyncNotifierProvider(std::string name, Lifetime lifetime = Lifetime::Kept)
        : Base(
              {std::move(name), nullptr}, [] { return std::make_shared<N>(); }, lifetime)
    { }
    AsyncNotifierProvider(std::string name, Factory factory, Lifetime lifetime = Lifetime::Kept)
        : Base({std::move(name), nullptr}, std::move(factory), lifetime)
    { }
};

// A provider per key; keys are compared by value (operator==, qHash or std::hash),
// so equal keys share one computation.
template <class P, class Key>
class Family {
public:
    using Function = typename P::template FamilyFunction<Key>;

    Family(std::string name, Function fn, Lifetime lifetime = Lifetime::Kept)
        : name_(std::move(name))
        , fn_(std::move(fn))
        , lifetime_(lifetime)
    { }

    P operator()(Key key) const
    {
        auto holder = std::make_shared<const detail::KeyHolder<Key>>(key);
        return P(
            detail::ProviderKey{name_, std::move(holder)},
            [fn = fn_, key = std::move(key)](auto&& ref) { return fn(ref, key); }, lifetime_);
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    Function fn_;
    Lifetime lifetime_;
};

template <class T, class Key>
using ProviderFamily = Family<Provider<T>, Key>;
template <class T, class Key>
using StateProviderFamily = Family<StateProvider<T>, Key>;
template <class T, class Key>
using FutureProviderFamily = Family<FutureProvider<T>, Key>;

// Base of a synchronous notifier: build() gives the first state, the methods
// change it with setState().
template <class T>
class Notifier : public std::enable_shared_from_this<Notifier<T>> {
public:
    using Value = T;
    virtual ~Notifier() = default;

    T state() const
    {
        auto node = node_.lock();
        if (!node || !node->hasValue())
            throw std::logic_error("notifier read before its first build");
        return node->value();
    }

protected:
    virtual T build(Ref& ref) = 0;
    void setState(T value)
    {
        if (auto node = node_.lock()) {
            ProviderContainer::Batch batch(node->container());
            node->setValue(std::move(value));
        }
    }
    // The Ref of the latest build.
    const Ref& ref() const { return *ref_; }

private:
    template <class>
    friend class detail::NotifierNode;
    std::weak_ptr<detail::ValueNode<T>> node_;
    std::optional<Ref> ref_;
};

// Base of an asynchronous notifier: build() loads the first state (its
// AsyncValue is loading meanwhile); setState() from a method replaces it and
// drops the answer of a build still in flight.
template <class T>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<T>> {
public:
    using Data = T;
    virtual ~AsyncNotifier() = default;

    AsyncValue<T> state() const
    {
        auto node = node_.lock();
        return node && node->hasValue() ? node->value() : AsyncValue<T>();
    }

protected:
    virtual QCoro::Task<T> build(Ref ref) = 0;
    void setState(AsyncValue<T> value)
    {
        if (auto node = node_.lock())
            node->replaceState(std::move(value));
    }
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
    const Ref& ref() const { return *ref_; }

private:
    template <class>
    friend class detail::AsyncNotifierNode;
    std::weak_ptr<detail::AsyncNode<T>> node_;
    std::optional<Ref> ref_;
};

// ---- Ref ------------------------------------------------------------------

template <class P>
typename P::Value Ref::watch(const P& provider) const
{
    auto me = self();
    ProviderContainer& c = me->container();
    ProviderContainer::Batch batch(c);
    auto dependency = c.nodeFor(provider);
    dependency->ensureFresh();
    me->addDependency(*dependency, detail::ValueEdge);
    return dependency->get();
}

template <class P>
typename P::Value Ref::read(const P& provider) const
{
    auto me = self();
    ProviderContainer& c = me->container();
    ProviderContainer::Batch batch(c);
    return c.nodeFor(provider)->get();
}

template <class P, class F>
void Ref::listen(const P& provider, F callback) const
{
    auto me = self();
    auto subscription = std::make_shared<Subscription>(me->container().listen(provider, std::move(callback)));
    me->addDisposeCallback([subscription] { subscription->reset(); });
}

template <class P>
QCoro::Task<typename P::Value::Data> Ref::watchFuture(P provider) const
{
    const Ref ref = *this; // this Ref may be gone after the first suspension
    ProviderContainer* container = nullptr;
    {
        auto me = ref.self();
        container = &me->container();
        ProviderContainer::Batch batch(*container);
        auto dependency = container->nodeFor(provider);
        dependency->ensureFresh();
        me->addDependency(*dependency, detail::FutureEdge);
    }
    auto result = co_await container->future(std::move(provider));
    if (!ref.isCurrent())
        throw DiscardedComputation();
    co_return result;
}

template <class P>
void Ref::invalidate(const P& provider) const
{
    self()->container().invalidate(provider);
}

// ---- ProviderContainer ------------------------------------------------------

template <class P>
std::shared_ptr<typename P::Node> ProviderContainer::nodeFor(const P& provider)
{
    auto node = find(provider.key());
    if (!node) {
        node = create(provider.key(),
            [&provider](ProviderContainer& c, const detail::ProviderKey& key)
                -> std::shared_ptr<detail::NodeBase> { return provider.makeNode(c, key); });
    }
    auto typed = std::dynamic_pointer_cast<typename P::Node>(node);
    if (!typed)
        throw std::logic_error("provider \"" + provider.key().name + "\" used with two kinds");
    return typed;
}

template <class P>
typename P::Value ProviderContainer::read(const P& provider)
{
    Batch batch(*this);
    return nodeFor(provider)->get();
}

template <class T>
void ProviderContainer::set(const StateProvider<T>& provider, std::type_identity_t<T> value)
{
    Batch batch(*this);
    auto node = nodeFor(provider);
    node->ensureFresh();
    node->setValue(std::move(value));
}

template <class T, class F>
void ProviderContainer::update(const StateProvider<T>& provider, F change)
{
    Batch batch(*this);
    set(provider, change(read(provider)));
}

template <class P>
std::shared_ptr<typename P::NotifierType> ProviderContainer::notifier(const P& provider)
{
    Batch batch(*this);
    auto node = nodeFor(provider);
    node->ensureFresh();
    return node->notifier();
}

template <class P, class F>
Subscription ProviderContainer::listen(const P& provider, F callback)
{
    using V = typename P::Value;
    Batch batch(*this);
    auto node = nodeFor(provider);
    node->ensureFresh();
    typename detail::Listener<V>::Callback cb;
    if constexpr (std::is_invocable_v<F&, const V&, const V&>)
        cb = std::move(callback);
    else
        cb = [f = std::move(callback)](const V&, const V& next) mutable { f(next); };
    auto listener = std::make_shared<detail::Listener<V>>(
        node->hasValue() ? std::optional<V>(node->value()) : std::nullopt, std::move(cb));
    node->addListener(listener);
    return Subscription(node, listener);
}

template <class P>
QCoro::Task<typename P::Value::Data> ProviderContainer::future(P provider)
{
    using T = typename P::Value::Data;
    std::shared_ptr<detail::ValueNode<AsyncValue<T>>> node;
    AsyncValue<T> value;
    {
        Batch batch(*this);
        auto typed = nodeFor(provider);
        value = typed->get();
        node = std::move(typed);
    }
    if (value.isLoading()) {
        detail::SettledWait<T> wait(node);
        value = co_await wait;
    }
    if (value.hasError())
        std::rethrow_exception(value.error());
    co_return value.data();
}

template <class P>
void ProviderContainer::invalidate(const P& provider)
{
    invalidateKey(provider.key());
}

template <class P, class K>
void ProviderContainer::invalidate(const Family<P, K>& family)
{
    invalidateFamily(family.name());
}

template <class P>
bool ProviderContainer::contains(const P& provider) const
{
    return find(provider.key()) != nullptr;
}

template <class P>
void ProviderContainer::overrideWith(const P& provider, P replacement)
{
    addOverride(provider.key().name,
        [replacement = std::move(replacement)](ProviderContainer& c, const detail::ProviderKey& key)
            -> std::shared_ptr<detail::NodeBase> { return replacement.makeNode(c, key); });
}

template <class P, class K>
void ProviderContainer::overrideWith(const Family<P, K>& family, Family<P, K> replacement)
{
    addOverride(family.name(),
        [replacement = std::move(replacement)](
            ProviderContainer& c, const detail::ProviderKey& key) -> std::shared_ptr<detail::NodeBase> {
            const auto& k = static_cast<const detail::KeyHolder<K>&>(*key.key).value;
            return replacement(k).makeNode(c, key);
        });
}

} // namespace velmora
