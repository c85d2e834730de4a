#pragma once
// How a screen's state changes route without QML: the shell installs the
// router behind navigationProvider at start-up; a state reads it like any
// other provider. Extras are the route's typed records (LibraryRouteArgs…).
#include "state/providers.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace velmora {

class Navigation {
public:
    virtual ~Navigation() = default;
    // Each returns false when the router refuses the change.
    virtual bool push(const QString& location, const QVariant& extra = {}) = 0;
    virtual bool go(const QString& location, const QVariant& extra = {}) = 0;
    virtual bool replace(const QString& location, const QVariant& extra = {}) = 0;
    virtual bool pop() = 0;
    // A person's back request: pop(), or nothing when the window's press gate
    // takes it for the previous back again (two quick backs leave one page).
    // False only when nothing lies below.
    virtual bool back() { return pop(); }
    // A page lies below the current one.
    virtual bool canPop() const { return false; }
    // Back to the nearest page below the current one whose path (no query) is
    // `path`, however deep; false, and nothing changes, when none is.
    virtual bool popTo(const QString& path)
    {
        Q_UNUSED(path);
        return false;
    }
    // The key of the page on top of the stack (0: none known). An answer meant
    // for one page checks it is still the one shown.
    virtual int topPage() const { return 0; }
};

// None until the router exists.
extern const StateProvider<std::shared_ptr<Navigation>> navigationProvider;

} // namespace velmora
