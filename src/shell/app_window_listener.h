#pragma once
#include "state/report_now.h"

#include <QObject>

#include <functional>

namespace velmora {

namespace platform {
class WindowManager;
}

// Closing the window: the playing title reports its position first, then the
// window is destroyed, whatever the report's outcome.
class AppWindowListener : public QObject {
    Q_OBJECT
public:
    AppWindowListener(platform::WindowManager& windowManager, std::function<ReportNow()> activeReport,
        QObject* parent = nullptr);

    QCoro::Task<> onWindowClose();

private:
    platform::WindowManager& windowManager_;
    std::function<ReportNow()> activeReport_;
    bool closing_ = false;
};

} // namespace velmora
