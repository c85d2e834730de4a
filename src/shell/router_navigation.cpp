/*
 * Lets code that knows only the container drive the router: an adapter stored under
 * navigationProvider forwards each Navigation call to it. The container shares ownership of the
 * adapter, not of the router.
 */
#include "shell/router_navigation.h"

#include "shell/router.h"
#include "state/navigation.h"

#include <QPointer>

namespace velmora {

namespace {

class RouterNavigation final : public Navigation {
public:
    explicit RouterNavigation(Router& router)
        : router_(&router)
    { }
    bool push(const QString& location, const QVariant& extra) override
    {
        return router_ && router_->push(location, extra);
    }
    bool go(const QString& location, const QVariant& extra) override
    {
        return router_ && router_->go(location, extra);
    }
    bool replace(const QString& location, const QVariant& extra) override
    {
        return router_ && router_->replace(location, extra);
    }
    bool pop() override { return router_ && router_->pop(); }
    bool back() override { return router_ && router_->back(); }
    // The same limit as Router::pop(), which refuses to remove the last page.
    bool canPop() const override { return router_ && router_->depth() > 1; }
    bool popTo(const QString& path) override { return router_ && router_->popTo(path); }
    // Router keys start at 1, so 0 means an empty stack or no router.
    int topPage() const override { return router_ && router_->depth() > 0 ? router_->pages().back().key : 0; }

private:
    // Becomes null when the router is destroyed; each method tests it first and then answers false
    // or 0.
    QPointer<Router> router_;
};

} // namespace

void installRouterNavigation(ProviderContainer& container, Router& router)
{
    container.set(navigationProvider, std::make_shared<RouterNavigation>(router));
}

} // namespace velmora
