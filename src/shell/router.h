#pragma once
#include "platform/clock.h"
#include "shell/router_redirect.h"
#include "shell/router_routes.h"
#include "widgets/focus/press_gate.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace velmora {

// One page of the router's stack.
struct RoutePage {
    int key = 0; // unique per page
    QString location; // path and query, as requested
    QString path;
    QString query;
    const RouteDefinition* route = nullptr; // none: no route matches the path
    QVariantMap params;
    QVariant extra;

    // What the page stack shows: key, location, path, query, screen, matched,
    // params, source (the screen's QML file, empty until it exists), args (the
    // screen's inputs by name) and animated.
    QVariantMap toVariant() const;
};

// Decides which screen the application shows: a page stack changed by path,
// every change going through the redirect.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is made by start-up")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)

public:
    struct Sources {
        std::function<SessionSnapshot()> session;
        platform::Clock* clock = nullptr; // the process's clock when none
        std::function<RedirectDecision(const RedirectInputs&)> redirect; // velmora::redirect when empty
    };

    static constexpr int kRedirectLimit = 5;
    static constexpr int kRetryIntervalMs = 300;
    static constexpr int kRetryTicks = 15;
    static inline const QString kInitialLocation = QStringLiteral("/splash");

    // Opens the initial location and starts the splash retry timer.
    explicit Router(Sources sources, QObject* parent = nullptr);

    QString location() const;
    int depth() const { return int(pages_.size()); }
    const QList<RoutePage>& pages() const { return pages_; }
    Q_INVOKABLE QVariantList pageList() const;

    // Each returns false when the navigation is refused (too many redirects,
    // an extra that does not fit the route, nothing to pop).
    Q_INVOKABLE bool push(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool go(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool replace(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool pop();
    // A person's back request: pops the top page, unless the window's press
    // gate swallows it as the previous back again (two quick backs leave one
    // page). False only when no page lies below. The program's own pops go
    // through pop() and are never swallowed.
    Q_INVOKABLE bool back();
    // The press gate of the window that shows the pages: it tells whether a
    // back request acts.
    Q_INVOKABLE void setBackGate(velmora::PressGate* gate);
    // Pops every page above the nearest page below the top whose path is
    // `path`, in one change; false when no page below has it.
    bool popTo(const QString& path);

public slots:
    // The refresh signal: the session changed; runs the redirect for the current location.
    void refresh();

signals:
    void locationChanged();
    void pagePushed(const QVariantMap& page);
    void pageReplaced(const QVariantMap& page);
    void stackReset(const QVariantMap& page);
    void pagePopped(const QVariantMap& removed);
    // popTo(): the stack is `depth` pages deep again; `removed` was the top.
    void pagesPopped(int depth, const QVariantMap& removed);

private:
    enum class Kind { Push, Go, Replace };
    std::optional<QString> resolve(const QString& location);
    bool navigate(Kind kind, const QString& location, const QVariant& extra);
    void show(Kind kind, RoutePage page);
    void onRetryTick();

    Sources sources_;
    std::optional<qint64> firstRedirectMs_;
    platform::TimerHandle retryTimer_;
    int retryTicks_ = 0;
    QList<RoutePage> pages_;
    int nextKey_ = 1;
    bool navigating_ = false;
    bool refreshPending_ = false;
    QPointer<PressGate> backGate_;
};

} // namespace velmora
