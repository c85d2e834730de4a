#include "main_windows.h"

#include "app_bootstrap.h"
#include "utils/log.h"

#include <QQuickWindow>
#include <QStringList>

extern "C" VELMORA_APP_EXPORT int velmoraMain(const VelmoraHost* host)
{
    velmora::logging::install();
    if (!host || host->structSize < static_cast<int>(sizeof(VelmoraHost)) || !host->window)
        return 1;
    // The arguments are handed over but the application does not read them.
    QStringList arguments;
    for (int i = 0; i < host->argumentCount; ++i)
        arguments << QString::fromUtf8(host->arguments[i]);
    return velmora::AppBootstrap::start(host->window, arguments) ? 0 : 1;
}
