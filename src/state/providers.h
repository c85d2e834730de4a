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
#include "state/detail/provider_nodes.h"

namespace velmora {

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

} // namespace velmora

#include "state/detail/provider_bodies.h"
