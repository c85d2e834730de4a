/*
 * Turns typed provider descriptors into cached nodes and reads, watches, sets, overrides or awaits
 * them. Ref's calls go through self(), so a superseded computation throws DiscardedComputation,
 * and then use the container. There nodeFor() finds or creates the node and casts it back to the
 * descriptor's type. Calls that can compute or change values open a Batch, which holds listeners
 * back until the outermost one closes.
 */
#pragma once
// The template bodies of Ref and ProviderContainer; included at the end of
// state/providers.h, once every descriptor is declared.
#include "state/providers.h"

namespace velmora {

// ---- Ref ------------------------------------------------------------------

template <class P>
typename P::Value Ref::watch(const P& provider) const
{
    auto me = self();
    ProviderContainer& c = me->container();
    ProviderContainer::Batch batch(c);
    auto dependency = c.nodeFor(provider);
    // Compute before adding the edge: a dependency that changes marks its dependents stale, which
    // would restart this running computation. The edge comes before get(), so when get() rethrows
    // a failure, the later recovery still reaches this node.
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
    // No edge is recorded: later changes of the provider do not restart this computation.
    return c.nodeFor(provider)->get();
}

template <class P, class F>
void Ref::listen(const P& provider, F callback) const
{
    auto me = self();
    auto subscription = std::make_shared<Subscription>(me->container().listen(provider, std::move(callback)));
    // std::function needs a copyable callable, hence the shared pointer. The subscription ends
    // before this node's next run or when the node is disposed.
    me->addDisposeCallback([subscription] { subscription->reset(); });
}

template <class P>
QCoro::Task<typename P::Value::Data> Ref::watchFuture(P provider) const
{
    const Ref ref = *this; // this Ref may be gone after the first suspension
    ProviderContainer* container = nullptr;
    {
        // The node lock and the Batch must end before the co_await; a Batch held across it would
        // block every flush until the answer came.
        auto me = ref.self();
        container = &me->container();
        ProviderContainer::Batch batch(*container);
        auto dependency = container->nodeFor(provider);
        dependency->ensureFresh();
        // A FutureEdge restarts this computation when the dependency starts a new one, not when
        // the awaited answer arrives.
        me->addDependency(*dependency, detail::FutureEdge);
    }
    auto result = co_await container->future(std::move(provider));
    // This computation may have been superseded during the wait; settle() swallows the exception,
    // so no error is shown.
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
    // An uncomputed or stale node would run its own function at the next read and overwrite the
    // value set here.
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
    // The first run binds the notifier to its node and Ref, so it must precede handing it out.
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
    // The current value is the baseline, so the callback first runs at the next different one.
    // Without a value yet, the first delivery passes the new value as both arguments.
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
    // The node keeps the requested key but takes the replacement's function and lifetime.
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
            // The cast is unchecked: every key under this name must come from a family whose
            // argument type is K.
            const auto& k = static_cast<const detail::KeyHolder<K>&>(*key.key).value;
            return replacement(k).makeNode(c, key);
        });
}

} // namespace velmora
