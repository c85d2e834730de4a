/*
 * Starts a screen's state once its container is known, through QML's componentComplete() or a
 * direct start(), and gives it the router. Until both the container and a router are there,
 * navigation() hands out one shared object whose changes log a warning and return false, so
 * callers need no null check.
 */
#include "state/screen_state.h"

#include "state/app_state_object.h"
#include "utils/log.h"

#include <QtDebug>

namespace velmora {

namespace {

class NoNavigation final : public Navigation {
public:
    bool push(const QString& location, const QVariant&) override { return refuse(location); }
    bool go(const QString& location, const QVariant&) override { return refuse(location); }
    bool replace(const QString& location, const QVariant&) override { return refuse(location); }
    bool pop() override { return refuse(QStringLiteral("(pop)")); }

private:
    static bool refuse(const QString& location)
    {
        qWarning() << "[router] no router for" << location;
        return false;
    }
};

} // namespace

ScreenState::ScreenState(QObject* parent)
    : QObject(parent)
{ }

ScreenState::~ScreenState() = default;

void ScreenState::start(ProviderContainer& container)
{
    // The first container stays: a later call must not run started() again and subscribe twice.
    if (container_)
        return;
    // Set before started(), since watch() and bind() dereference container_.
    container_ = &container;
    started();
}

void ScreenState::componentComplete()
{
    if (ProviderContainer* container = AppState::containerOf(this))
        start(*container);
    else
        qCWarning(lcState) << metaObject()->className() << "made without a state container";
}

Navigation& ScreenState::navigation() const
{
    static NoNavigation none;
    if (!container_)
        return none;
    const auto navigation = container_->read(navigationProvider);
    return navigation ? *navigation : none;
}

} // namespace velmora
