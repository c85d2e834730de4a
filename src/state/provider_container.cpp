/*
 * Keeps a graph of cached values up to date and tells listeners about changes. A change marks
 * direct dependents Stale and those further away Check, without computing anything; nodes with
 * listeners are queued. When the outermost Batch closes, flush() brings each queued node up to
 * date, pulling its dependencies first, and then delivers. Nodes without listeners wait until they
 * are read. Each run gets a new computation id, which cuts off the Refs of earlier runs.
 * Auto-dispose nodes are collected later, from the event loop.
 */
#include "state/provider_container.h"

#include "utils/log.h"
#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace velmora {

namespace {

// Not owned; the container's destructor clears it only if it still points to that container.
ProviderContainer* g_instance = nullptr;

// Call it only from a catch block: the bare throw rethrows the exception being handled and would
// terminate the program elsewhere. A discarded computation is no failure and is not logged.
void logFailure(const char* what, const std::string& name)
{
    try {
        throw;
    } catch (const DiscardedComputation&) {
    } catch (const std::exception& e) {
        qCWarning(lcState).noquote() << what << QString::fromStdString(name) << ":" << e.what();
    } catch (...) {
        qCWarning(lcState).noquote() << what << QString::fromStdString(name);
    }
}

} // namespace

const char* DiscardedComputation::what() const noexcept
{
    return "computation discarded";
}

namespace detail {

// A plain provider and a family member differ even under the same name.
bool ProviderKey::operator==(const ProviderKey& other) const
{
    if (name != other.name || bool(key) != bool(other.key))
        return false;
    return !key || key->equals(*other.key);
}

std::size_t ProviderKeyHash::operator()(const ProviderKey& k) const
{
    const std::size_t h = std::hash<std::string>{}(k.name);
    return k.key ? h ^ (k.key->hash() * 0x9e3779b97f4a7c15ULL) : h;
}

NodeBase::NodeBase(ProviderContainer& container, ProviderKey key, Lifetime lifetime)
    : container_(container)
    , key_(std::move(key))
    , autoDispose_(lifetime == Lifetime::AutoDispose)
{ }

NodeBase::~NodeBase() = default;

// Brings the node up to date with as few runs as possible. Say C watches B, B watches A, and A
// changes: B is Stale and C is Check. Pulling C recomputes B; if B's value comes out equal, C
// returns to Fresh without running, otherwise B marks C Stale and C runs. A disposed node keeps
// what it has.
void NodeBase::ensureFresh()
{
    if (disposed_)
        return;
    if (computing_)
        throw std::logic_error("provider \"" + key_.name + "\" depends on itself");
    if (state_ == State::Check) {
        // Pull what it depends on first: only a real change makes it stale.
        const auto dependencies = dependencies_;
        for (const Link& link : dependencies) {
            link.node->ensureFresh();
            // One changed dependency is enough. The others are not pulled, since the new run may
            // no longer ask for them.
            if (state_ != State::Check)
                break;
        }
        if (state_ == State::Check)
            state_ = State::Fresh;
    }
    if (state_ == State::Stale || state_ == State::Uncomputed)
        recompute();
}

void NodeBase::rethrowIfFailed() const
{
    // The error stays until the next run, so repeated reads rethrow it without computing again.
    if (error_)
        std::rethrow_exception(error_);
}

void NodeBase::recompute()
{
    // Must be worked out before state_ is overwritten. A dependency change outranks a refresh when
    // both happened, so an asynchronous node shows reloading.
    const Reason reason = state_ == State::Uncomputed ? Reason::First
        : dependencyChanged_                          ? Reason::DependencyChange
                                                      : Reason::Refresh;
    dependencyChanged_ = false;
    // Earlier Refs stop being current here, before the dispose callbacks and the new run.
    ++computationId_;
    // Dependencies are recorded anew at each computation.
    dropDependencies();
    // Releases what the previous run registered, such as its listeners, before the new run
    // registers its own.
    runDisposeCallbacks();
    const bool hadFailed = bool(error_);
    error_ = nullptr;
    // Set before run(): markStale() ignores a node that is already Stale, so an invalidation
    // during the run would otherwise be lost.
    state_ = State::Fresh;
    computing_ = true;
    Ref ref(weak_from_this(), computationId_);
    try {
        run(ref, reason);
    } catch (...) {
        error_ = std::current_exception();
        logFailure("calcul en échec :", key_.name);
        computing_ = false;
        // A failure is an outcome too: dependents must run again to meet it, although no new value
        // was set.
        valueChanged();
    }
    computing_ = false;
    // A recovery to the value held before the failure compares equal to it,
    // yet the dependents still hold the failure: they must compute again.
    if (hadFailed && !error_)
        valueChanged();
    // The node was marked during its own run, for example by invalidateSelf(). With listeners it
    // computes again in the flush; without, at the next read.
    if (state_ != State::Fresh && !listeners_.empty())
        container_.queue(*this);
}

void NodeBase::markStale(Reason reason)
{
    if (disposed_)
        return;
    // Recorded before the early return, so a node already stale from a refresh still learns that a
    // dependency changed.
    if (reason == Reason::DependencyChange)
        dependencyChanged_ = true;
    if (state_ == State::Stale || state_ == State::Uncomputed)
        return;
    const bool wasFresh = state_ == State::Fresh;
    state_ = State::Stale;
    if (!listeners_.empty())
        container_.queue(*this);
    // A node in Check has already warned its dependents.
    if (wasFresh) {
        for (const Link& link : dependents_)
            link.node->markCheck();
    }
}

void NodeBase::markCheck()
{
    // Stopping at nodes that are not Fresh means a node reached by several paths passes the mark
    // on once.
    if (state_ != State::Fresh)
        return;
    state_ = State::Check;
    if (!listeners_.empty())
        container_.queue(*this);
    for (const Link& link : dependents_)
        link.node->markCheck();
}

// FutureEdge dependents are left out on purpose: they await this very answer, and restarting them
// when it arrives would discard the computation it was meant for.
void NodeBase::valueChanged()
{
    const auto dependents = dependents_;
    for (const Link& link : dependents) {
        if (link.kinds & ValueEdge)
            link.node->markStale(Reason::DependencyChange);
    }
    if (!listeners_.empty())
        container_.queue(*this);
}

void NodeBase::computationStarted()
{
    const auto dependents = dependents_;
    for (const Link& link : dependents) {
        if (link.kinds & FutureEdge)
            link.node->markStale(Reason::DependencyChange);
    }
}

void NodeBase::addDependency(NodeBase& dependency, EdgeKind kind)
{
    auto it = std::find_if(
        dependencies_.begin(), dependencies_.end(), [&](const Link& l) { return l.node == &dependency; });
    // Watching one provider both ways merges into one link with both kinds. Both halves need the
    // update, because changes are sent by the kinds on the dependency's side.
    if (it != dependencies_.end()) {
        it->kinds |= kind;
        for (Link& back : dependency.dependents_) {
            if (back.node == this)
                back.kinds |= kind;
        }
        return;
    }
    // Both halves are bare pointers; dropDependencies() must cut them before this node goes away.
    dependencies_.push_back({&dependency, kind});
    dependency.dependents_.push_back({this, kind});
}

void NodeBase::removeDependent(const NodeBase* node)
{
    std::erase_if(dependents_, [&](const Link& l) { return l.node == node; });
}

void NodeBase::dropDependencies()
{
    const auto dependencies = std::move(dependencies_);
    dependencies_.clear();
    for (const Link& link : dependencies) {
        link.node->removeDependent(this);
        // Collection is deferred, so a dependency dropped here and watched again by the coming run
        // survives.
        container_.scheduleCollect(*link.node);
    }
}

void NodeBase::addListener(std::shared_ptr<ListenerBase> listener)
{
    listeners_.push_back(std::move(listener));
}

void NodeBase::removeListener(const ListenerBase* listener)
{
    std::erase_if(listeners_, [&](const auto& l) { return l.get() == listener; });
}

void NodeBase::addDisposeCallback(std::function<void()> callback)
{
    disposeCallbacks_.push_back(std::move(callback));
}

void NodeBase::runDisposeCallbacks()
{
    // Taken out of the member first, so each callback runs once. One that throws is logged and the
    // rest still run.
    const auto callbacks = std::move(disposeCallbacks_);
    disposeCallbacks_.clear();
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            logFailure("libération en échec :", key_.name);
        }
    }
}

void NodeBase::deliver()
{
    // The copy also keeps a listener alive while its own callback unsubscribes it.
    const auto listeners = listeners_; // a callback may unsubscribe
    for (const auto& listener : listeners) {
        // Unsubscribed by an earlier callback of this same pass.
        if (listener->removed)
            continue;
        try {
            listener->deliver(*this);
        } catch (...) {
            logFailure("écouteur en échec :", key_.name);
        }
    }
}

} // namespace detail

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    // Without this test, assigning a subscription to itself would end it.
    if (this != &other) {
        reset();
        node_ = std::move(other.node_);
        listener_ = std::move(other.listener_);
    }
    return *this;
}

// Both pointers are weak and cleared first, so a second call does nothing. The node owns the
// listener.
void Subscription::reset()
{
    auto node = node_.lock();
    auto listener = listener_.lock();
    node_.reset();
    listener_.reset();
    if (!listener)
        return;
    listener->removed = true;
    if (node) {
        node->removeListener(listener.get());
        node->container().scheduleCollect(*node);
    }
}

// Throwing here ends a superseded computation at its next use of the Ref. The returned pointer
// keeps the node alive for the caller.
std::shared_ptr<detail::NodeBase> Ref::self() const
{
    auto node = node_.lock();
    if (!node || !node->isCurrent(id_))
        throw DiscardedComputation();
    return node;
}

bool Ref::isCurrent() const
{
    auto node = node_.lock();
    return node && node->isCurrent(id_);
}

ProviderContainer& Ref::container() const
{
    return self()->container();
}

void Ref::onDispose(std::function<void()> callback) const
{
    // Locks by hand instead of calling self(): a resource registered too late must be released,
    // not answered with an exception.
    auto node = node_.lock();
    if (!node || !node->isCurrent(id_)) {
        callback(); // already discarded: release at once
        return;
    }
    node->addDisposeCallback(std::move(callback));
}

void Ref::invalidateSelf() const
{
    auto node = node_.lock();
    if (!node || !node->isCurrent(id_))
        return;
    ProviderContainer::Batch batch(node->container());
    // Refresh, not DependencyChange: an asynchronous node goes on showing its value while it
    // computes again.
    node->markStale(detail::Reason::Refresh);
}

ProviderContainer::ProviderContainer()
    : context_(std::make_unique<QObject>())
{ }

ProviderContainer::~ProviderContainer()
{
    if (g_instance == this)
        g_instance = nullptr;
    // From here on queue(), flush() and scheduleCollect() do nothing, so callbacks cannot start
    // new work through them.
    destroying_ = true;
    pending_.clear();
    collectable_.clear();
    auto nodes = std::move(nodes_);
    nodes_.clear();
    // Every node is cut off before the first callback runs, so no callback finds a Ref still
    // current or a link to follow.
    for (auto& [key, node] : nodes) {
        node->disposed_ = true;
        ++node->computationId_;
        node->dependencies_.clear();
        node->dependents_.clear();
        node->listeners_.clear();
    }
    for (auto& [key, node] : nodes)
        node->runDisposeCallbacks();
}

ProviderContainer* ProviderContainer::instance()
{
    return g_instance;
}

void ProviderContainer::setInstance(ProviderContainer* container)
{
    g_instance = container;
}

ProviderContainer::Batch::~Batch()
{
    // Only the outermost Batch flushes. In update() the depth goes 1, 2, 1 for the read and 2, 1
    // for the set, then 0: listeners hear of it once.
    if (--container_.depth_ == 0)
        container_.flush();
}

std::shared_ptr<detail::NodeBase> ProviderContainer::find(const detail::ProviderKey& key) const
{
    const auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : it->second;
}

std::shared_ptr<detail::NodeBase> ProviderContainer::create(
    const detail::ProviderKey& key, const detail::NodeFactory& factory)
{
    // Overrides are found by name alone, so one covers every key of a family.
    const auto over = overrides_.find(key.name);
    auto node = over != overrides_.end() ? over->second(*this, key) : factory(*this, key);
    node->createdOrder_ = ++created_;
    nodes_.emplace(key, node);
    scheduleCollect(*node); // an auto-dispose value read once without watchers goes away
    return node;
}

void ProviderContainer::invalidateKey(const detail::ProviderKey& key)
{
    Batch batch(*this);
    // A provider not used yet has no node and needs no mark: its first read computes anyway.
    if (auto node = find(key))
        node->markStale(detail::Reason::Refresh);
}

void ProviderContainer::invalidateFamily(const std::string& name)
{
    Batch batch(*this);
    std::vector<std::shared_ptr<detail::NodeBase>> members;
    for (const auto& [key, node] : nodes_) {
        if (key.key && key.name == name)
            members.push_back(node);
    }
    // Keys recompute in the order they were first used.
    std::sort(members.begin(), members.end(),
        [](const auto& a, const auto& b) { return a->createdOrder_ < b->createdOrder_; });
    for (const auto& node : members)
        node->markStale(detail::Reason::Refresh);
}

void ProviderContainer::addOverride(const std::string& name, detail::NodeFactory factory)
{
    // An existing node was built by the former factory and would go on ignoring the override.
    for (const auto& [key, node] : nodes_) {
        if (key.name == name)
            throw std::logic_error("provider \"" + name + "\" overridden after its first use");
    }
    overrides_[name] = std::move(factory);
}

// Only records the node, once; nothing runs until a Batch closes. Nodes are handled first in,
// first out.
void ProviderContainer::queue(detail::NodeBase& node)
{
    if (node.queued_ || destroying_)
        return;
    node.queued_ = true;
    pending_.push_back(node.shared_from_this());
}

void ProviderContainer::flush()
{
    // A Batch closed by a callback lands here while the loop runs; what it queued is taken up by
    // that loop.
    if (flushing_ || destroying_)
        return;
    flushing_ = true;
    while (!pending_.empty()) {
        const auto node = std::move(pending_.front());
        pending_.pop_front();
        // Cleared before computing and delivering, so a change made meanwhile can queue the node
        // again.
        node->queued_ = false;
        if (node->disposed_ || node->listeners_.empty())
            continue;
        // Failures inside run() are already kept by recompute(); this catches what ensureFresh()
        // throws itself, such as a node that depends on itself.
        try {
            node->ensureFresh();
        } catch (...) {
            logFailure("calcul en échec :", node->key_.name);
        }
        node->deliver();
    }
    flushing_ = false;
}

void ProviderContainer::scheduleCollect(detail::NodeBase& node)
{
    if (!node.autoDispose_ || destroying_)
        return;
    collectable_.push_back(node.weak_from_this());
    if (collectPosted_)
        return;
    collectPosted_ = true;
    // Deferred to the event loop, so a watcher replaced within one step (a page
    // swapped for another that watches the same value) keeps it alive.
    QMetaObject::invokeMethod(
        context_.get(), [this] { collect(); }, Qt::QueuedConnection);
}

void ProviderContainer::collect()
{
    collectPosted_ = false;
    Batch batch(*this);
    // Disposing a node schedules its dependencies, which this same loop then examines: when C
    // watched B and B watched A, one pass can remove all three.
    while (!collectable_.empty()) {
        const auto node = collectable_.back().lock();
        collectable_.pop_back();
        if (!node || node->disposed_ || node->computing_ || node->isWatched())
            continue;
        dispose(*node);
    }
}

void ProviderContainer::dispose(detail::NodeBase& node)
{
    // Erasing the map entry may drop the last other owner, so the node is held until the end. A
    // later read creates a new one.
    const auto keep = node.shared_from_this();
    node.disposed_ = true;
    ++node.computationId_; // late answers of its computation are dropped
    node.dropDependencies();
    node.runDisposeCallbacks();
    const detail::ProviderKey key = node.key_;
    nodes_.erase(key);
}

} // namespace velmora
