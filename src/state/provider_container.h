#pragma once
// The state container: named providers computed lazily, with dependencies
// recorded at each computation. The typed descriptors live in providers.h;
// this file holds the type-erased graph they share.
#include <QCoroTask>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QObject;

namespace velmora {

class ProviderContainer;
class Ref;
template <class T>
class StateProvider;
template <class P, class Key>
class Family;

// Thrown by a Ref whose computation was discarded (recomputed or disposed).
// The container drops it, so a discarded computation simply ends there.
class DiscardedComputation : public std::exception {
public:
    const char* what() const noexcept override;
};

// Kept: the value stays after the last watcher leaves. AutoDispose: dropped
// then (its on-dispose callbacks run) and computed anew when watched again.
enum class Lifetime { Kept, AutoDispose };

namespace detail {

struct KeyBase {
    virtual ~KeyBase() = default;
    virtual bool equals(const KeyBase& other) const = 0;
    virtual std::size_t hash() const = 0;
};

template <class K>
std::size_t hashKey(const K& key)
{
    if constexpr (requires { qHash(key, std::size_t(0)); })
        return qHash(key, std::size_t(0));
    else
        return std::hash<K>{}(key);
}

// A family key, compared by value.
template <class K>
struct KeyHolder final : KeyBase {
    explicit KeyHolder(K k)
        : value(std::move(k))
    { }
    bool equals(const KeyBase& other) const override
    {
        const auto* o = dynamic_cast<const KeyHolder*>(&other);
        return o && o->value == value;
    }
    std::size_t hash() const override { return hashKey(value); }
    K value;
};

// A node's identity: the provider's name, and the key for a family member.
struct ProviderKey {
    std::string name;
    std::shared_ptr<const KeyBase> key;
    bool operator==(const ProviderKey& other) const;
};
struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const;
};

// Why a node computes: its first computation, its own invalidation, or a
// change of something it watches.
enum class Reason { First, Refresh, DependencyChange };

class NodeBase;

struct ListenerBase {
    virtual ~ListenerBase() = default;
    virtual void deliver(NodeBase& node) = 0;
    bool removed = false;
};

// ValueEdge: the dependent recomputes when the value changes. FutureEdge: only
// when a new computation starts (the dependent awaits its result).
enum EdgeKind : std::uint8_t { ValueEdge = 1, FutureEdge = 2 };

class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(ProviderContainer& container, ProviderKey key, Lifetime lifetime);
    virtual ~NodeBase();
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    ProviderContainer& container() const { return container_; }
    const ProviderKey& key() const { return key_; }
    std::uint64_t computationId() const { return computationId_; }
    bool isCurrent(std::uint64_t id) const { return !disposed_ && id == computationId_; }
    bool isWatched() const { return !dependents_.empty() || !listeners_.empty(); }

    // Brings the value up to date: checks what it depends on, recomputes when stale.
    void ensureFresh();
    void rethrowIfFailed() const;
    void markStale(Reason reason);
    void addDependency(NodeBase& dependency, EdgeKind kind);
    void addListener(std::shared_ptr<ListenerBase> listener);
    void removeListener(const ListenerBase* listener);
    void addDisposeCallback(std::function<void()> callback);

protected:
    virtual void run(Ref& ref, Reason reason) = 0;
    void valueChanged();
    void computationStarted();

private:
    friend class velmora::ProviderContainer;
    enum class State : std::uint8_t { Uncomputed, Fresh, Check, Stale };
    struct Link {
        NodeBase* node;
        std::uint8_t kinds;
    };

    void recompute();
    void markCheck();
    void deliver();
    void removeDependent(const NodeBase* node);
    void dropDependencies();
    void runDisposeCallbacks();

    ProviderContainer& container_;
    ProviderKey key_;
    bool autoDispose_;
    State state_ = State::Uncomputed;
    bool dependencyChanged_ = false;
    bool computing_ = false;
    bool disposed_ = false;
    bool queued_ = false;
    std::uint64_t computationId_ = 0;
    std::uint64_t createdOrder_ = 0;
    std::exception_ptr error_;
    std::vector<Link> dependencies_;
    std::vector<Link> dependents_;
    std::vector<std::shared_ptr<ListenerBase>> listeners_;
    std::vector<std::function<void()>> disposeCallbacks_;
};

using NodeFactory = std::function<std::shared_ptr<NodeBase>(ProviderContainer&, const ProviderKey&)>;

} // namespace detail

// Keeps a listener registered; dropping or resetting it unregisters.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { reset(); }
    void reset();
    explicit operator bool() const { return !listener_.expired(); }

private:
    friend class ProviderContainer;
    Subscription(std::weak_ptr<detail::NodeBase> node, std::weak_ptr<detail::ListenerBase> listener)
        : node_(std::move(node))
        , listener_(std::move(listener))
    { }
    std::weak_ptr<detail::NodeBase> node_;
    std::weak_ptr<detail::ListenerBase> listener_;
};

// What a computation receives. watch() records a dependency of this
// computation, read() does not. Coroutines take it by value.
class Ref {
public:
    template <class P>
    typename P::Value watch(const P& provider) const;
    template <class P>
    typename P::Value read(const P& provider) const;
    // callback(previous, next) or callback(next); dropped with this computation.
    template <class P, class F>
    void listen(const P& provider, F callback) const;
    // Awaits the provider's result; this computation runs again when that
    // provider starts a new computation.
    template <class P>
    QCoro::Task<typename P::Value::Data> watchFuture(P provider) const;
    template <class P>
    void invalidate(const P& provider) const;
    // Runs when this computation is discarded (recomputed or disposed).
    void onDispose(std::function<void()> callback) const;
    void invalidateSelf() const;
    bool isCurrent() const;
    ProviderContainer& container() const;

private:
    friend class detail::NodeBase;
    Ref(std::weak_ptr<detail::NodeBase> node, std::uint64_t id)
        : node_(std::move(node))
        , id_(id)
    { }
    std::shared_ptr<detail::NodeBase> self() const;
    std::weak_ptr<detail::NodeBase> node_;
    std::uint64_t id_ = 0;
};

// One per process (created by start-up, outside the view tree); tests make
// their own. Single-threaded: everything runs on the Qt event loop.
class ProviderContainer {
public:
    ProviderContainer();
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The process's container; null before start-up.
    static ProviderContainer* instance();
    static void setInstance(ProviderContainer* container);

    template <class P>
    typename P::Value read(const P& provider);
    template <class T>
    void set(const StateProvider<T>& provider, std::type_identity_t<T> value);
    template <class T, class F>
    void update(const StateProvider<T>& provider, F change);
    template <class P>
    std::shared_ptr<typename P::NotifierType> notifier(const P& provider);
    // callback(previous, next) or callback(next); never called for the value
    // present at registration.
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& provider, F callback);
    // The result of an asynchronous provider, awaiting the computation in flight.
    template <class P>
    QCoro::Task<typename P::Value::Data> future(P provider);
    // Marks stale: watched providers recompute at once, others on their next read.
    template <class P>
    void invalidate(const P& provider);
    template <class P, class K>
    void invalidate(const Family<P, K>& family);
    template <class P>
    bool contains(const P& provider) const;
    // Replaces a provider's computation (tests); before its first use.
    template <class P>
    void overrideWith(const P& provider, P replacement);
    template <class P, class K>
    void overrideWith(const Family<P, K>& family, Family<P, K> replacement);

    // Groups changes: listeners run once the outermost batch ends.
    class Batch {
    public:
        explicit Batch(ProviderContainer& container)
            : container_(container)
        {
            ++container_.depth_;
        }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ProviderContainer& container_;
    };

    // Used by nodes.
    template <class P>
    std::shared_ptr<typename P::Node> nodeFor(const P& provider);
    void queue(detail::NodeBase& node);
    void scheduleCollect(detail::NodeBase& node);

private:
    std::shared_ptr<detail::NodeBase> find(const detail::ProviderKey& key) const;
    std::shared_ptr<detail::NodeBase> create(
        const detail::ProviderKey& key, const detail::NodeFactory& factory);
    void invalidateKey(const detail::ProviderKey& key);
    void invalidateFamily(const std::string& name);
    void addOverride(const std::string& name, detail::NodeFactory factory);
    void flush();
    void collect();
    void dispose(detail::NodeBase& node);

    std::unordered_map<detail::ProviderKey, std::shared_ptr<detail::NodeBase>, detail::ProviderKeyHash>
        nodes_;
    std::unordered_map<std::string, detail::NodeFactory> overrides_;
    std::deque<std::shared_ptr<detail::NodeBase>> pending_;
    std::vector<std::weak_ptr<detail::NodeBase>> collectable_;
    std::unique_ptr<QObject> context_;
    std::uint64_t created_ = 0;
    int depth_ = 0;
    bool flushing_ = false;
    bool collectPosted_ = false;
    bool destroying_ = false;
};

} // namespace velmora
