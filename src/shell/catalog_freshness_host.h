#pragma once
#include "platform/clock.h"
#include "shell/app_window_listener.h"

#include <QObject>

namespace velmora {

// Keeps the catalog lists fresh: every 20 s and when the application comes
// back to the foreground it runs the refresh; when the application leaves the
// foreground the playing title reports its position without waiting.
class CatalogFreshnessHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 20000;

    CatalogFreshnessHost(platform::Clock& clock, std::function<void()> refreshLists,
        std::function<ReportNow()> activeReport, QObject* parent = nullptr);
    ~CatalogFreshnessHost() override;

    void applicationStateChanged(Qt::ApplicationState state);

private:
    void refresh();

    std::function<void()> refresh_;
    std::function<ReportNow()> activeReport_;
    platform::TimerHandle timer_;
    bool alive_ = true;
    bool leftForeground_ = false;
};

} // namespace velmora
