#include "shell/catalog_freshness_host.h"

#include "utils/log.h"
#include "utils/start_detached.h"

#include <QGuiApplication>

#include <utility>

namespace velmora {

CatalogFreshnessHost::CatalogFreshnessHost(platform::Clock& clock, std::function<void()> refreshLists,
    std::function<ReportNow()> activeReport, QObject* parent)
    : QObject(parent)
    , refresh_(std::move(refreshLists))
    , activeReport_(std::move(activeReport))
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
            &CatalogFreshnessHost::applicationStateChanged);
    // The first refresh comes one interval after creation, not at once.
    timer_ = clock.startTimer(kRefreshIntervalMs, true, [this] { this->refresh(); });
}

CatalogFreshnessHost::~CatalogFreshnessHost()
{
    alive_ = false;
    timer_.cancel();
}

void CatalogFreshnessHost::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        // Qt reports the first activation at start-up too: only a return
        // from the background refreshes.
        if (std::exchange(leftForeground_, false))
            refresh();
        return;
    }
    leftForeground_ = true;
    // The function travels with the task: a coroutine lambda's captures live in
    // the function object, which must outlive the report.
    if (ReportNow report = activeReport_ ? activeReport_() : ReportNow{})
        startDetached([](ReportNow r) -> QCoro::Task<> { co_await r(); }(std::move(report)), lcProgress());
}

void CatalogFreshnessHost::refresh()
{
    if (alive_ && refresh_)
        refresh_();
}

} // namespace velmora
