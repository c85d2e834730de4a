/*
 * Loads the service list when the panel starts, turns its records into display text, and sends
 * service actions and the machine reboot through the catalog client. Both sends are detached
 * coroutines that hold the panel through a QPointer and test it after each wait before touching it
 * again. busyService_ names the service being acted on, from the send until just before the list
 * is reloaded. Failed sends are logged and end as a snack bar.
 */
#include "screens/admin/admin_server_panel.h"

#include "api/media_catalog_client.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

// The two largest units that fit are shown and the rest is cut by integer division: 7,500,000 ms
// gives "2h 5min", 273,600,000 ms gives "3j 4h", and 59,999 ms gives "0min".
QString formatUptime(qint64 uptimeMs)
{
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (uptimeMs <= 0)
        return QStringLiteral("—");
    if (uptimeMs >= day)
        return QStringLiteral("%1j %2h").arg(uptimeMs / day).arg((uptimeMs % day) / hour);
    if (uptimeMs >= hour)
        return QStringLiteral("%1h %2min").arg(uptimeMs / hour).arg((uptimeMs % hour) / minute);
    return QStringLiteral("%1min").arg(uptimeMs / minute);
}

// Case matters: only the blanks around the typed word are forgiven.
bool confirmsReboot(const QString& typed)
{
    return typed.trimmed() == QLatin1String(rebootConfirmationWord);
}

QString serviceDisplayName(const QString& name)
{
    if (name == QLatin1String("account-portal"))
        return QStringLiteral("Portail compte");
    if (name == QLatin1String("media-catalog"))
        return QStringLiteral("Catalogue média");
    return name;
}

QString serviceDetails(const ServiceStatus& service)
{
    return service.status + QStringLiteral(" · actif depuis ") + formatUptime(service.uptimeMs) +
        QStringLiteral(" · ") + countLabel(service.restarts, QStringLiteral("redémarrage")) +
        QStringLiteral(" · %1 Mo").arg(service.memoryMb);
}

ServerPanelState::ServerPanelState(QObject* parent)
    : ScreenState(parent)
    , services_([](const ServiceStatus& service) { return service.name; })
{ }

QString ServerPanelState::details(const QVariant& record) const
{
    return record.canConvert<ServiceStatus>() ? serviceDetails(record.value<ServiceStatus>()) : QString();
}

void ServerPanelState::started()
{
    services_.load(container(), clientProvider,
        [](MediaCatalogClient& client) { return client.getSystemStatus(); },
        {.failed = [this](const std::exception_ptr&) {
            postSnackBar(this, QStringLiteral("Impossible de charger l'état des services."));
        }});
}

void ServerPanelState::reload()
{
    services_.reload();
}

void ServerPanelState::runAction(const QString& name, const QString& action)
{
    if (container())
        startDetached(sendAction(this, name, action), lcUi());
}

// The word is tested again here, so a call that bypasses the dialog's own check still sends
// nothing on a wrong word.
void ServerPanelState::rebootMachine(const QString& typed)
{
    if (container() && confirmsReboot(typed))
        startDetached(sendReboot(this), lcUi());
}

// The name and action are taken by value because the coroutine goes on after the caller's
// references are gone.
QCoro::Task<> ServerPanelState::sendAction(QPointer<ServerPanelState> page, QString name, QString action)
{
    page->busyService_ = name;
    emit page->changed();
    const auto catalog = page->container()->read(clientProvider);
    // The flag carries the outcome out of the catch block, so that success and failure share the
    // end: clear the busy name, then reload.
    bool failed = false;
    try {
        const std::optional<QString> service = name;
        co_await catalog->runSystemAction(action, service);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "service action failed:" << error.what();
        failed = true;
    }
    if (!page)
        co_return;
    if (failed) {
        postSnackBar(page, QStringLiteral("Échec de l'action."));
    } else {
        postSnackBar(page, QStringLiteral("Action envoyée : %1 (%2).").arg(action, name));
        // The service needs a moment before its new state means anything.
        co_await pauseFor(4000);
        // The panel may have been destroyed during the four-second pause, so the earlier test no
        // longer holds.
        if (!page)
            co_return;
    }
    page->busyService_.clear();
    emit page->changed();
    page->services_.reload();
}

// Unlike a service action, the reboot names no service, sets no busy name and reloads nothing
// afterwards.
QCoro::Task<> ServerPanelState::sendReboot(QPointer<ServerPanelState> page)
{
    const auto catalog = page->container()->read(clientProvider);
    try {
        co_await catalog->runSystemAction(QStringLiteral("reboot-vps"));
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "machine reboot failed:" << error.what();
        if (page)
            postSnackBar(page, QStringLiteral("Échec de l'envoi de la commande."));
        co_return;
    }
    if (page)
        postSnackBar(page, QStringLiteral("Redémarrage du VPS envoyé — tout va couper quelques instants."));
}

} // namespace velmora
