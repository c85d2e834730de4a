/*
 * Fills a list with the viewer's content requests and turns each one's type, year, date and status
 * into French text and a colour. started() hands the list its request and its failure message, and
 * load() later repeats that same request without giving them again. The text and colour functions
 * keep no state, so they can be called for a row at any time.
 */
#include "screens/account/my_content_requests_screen.h"

#include "api/account_portal_client.h"
#include "screens/account/account_screen.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString myRequestSubtitle(const ContentRequestItem& item)
{
    QStringList parts;
    // Types are compared exactly, case included: "movie" would read "Autre".
    if (item.type == QLatin1String("MOVIE"))
        parts << QStringLiteral("Film");
    else if (item.type == QLatin1String("SERIES"))
        parts << QStringLiteral("Série");
    else
        parts << QStringLiteral("Autre");
    if (item.year)
        parts << QString::number(*item.year);
    parts << QStringLiteral("demandé le ") + accountDateLabel(item.createdAt);
    // The separator goes only between parts that exist: a series without a year reads "Série ·
    // demandé le 31/12/2025".
    return parts.join(QStringLiteral(" · "));
}

ContentRequestStatusLook contentRequestStatusLook(const QString& status)
{
    const QColor gold = QColor::fromRgba(0xFFE8B54A);
    const QColor teal = QColor::fromRgba(0xFF2DD4BF);
    if (status == QLatin1String("PENDING"))
        return {QStringLiteral("En attente"), gold};
    if (status == QLatin1String("APPROVED"))
        return {QStringLiteral("Acceptée"), teal};
    if (status == QLatin1String("REJECTED"))
        return {QStringLiteral("Refusée"), QColor::fromRgba(0xFFE5484D)};
    if (status == QLatin1String("FULFILLED"))
        return {QStringLiteral("Disponible sur le serveur"), teal};
    return {status, gold};
}

MyContentRequestsState::MyContentRequestsState(QObject* parent)
    : ScreenState(parent)
    , items_([](const ContentRequestItem& item) { return item.id; })
{ }

QString MyContentRequestsState::emptyText() const
{
    return QStringLiteral(
        "Tu n'as encore fait aucune demande. Utilise la recherche pour demander un film ou une série.");
}

void MyContentRequestsState::started()
{
    ProviderContainer* c = container();
    // The container is captured as a plain pointer, so it must still exist when the before step
    // reads the token through it.
    items_.load(c, accountPortalClientProvider,
        [](AccountPortalClient& client) { return client.getMyContentRequests(); },
        {.before = [c] { return portalTokenRead(*c); },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Impossible de charger tes demandes."));
                }});
}

void MyContentRequestsState::load()
{
    items_.reload();
}

void MyContentRequestsState::back()
{
    // When there is no page to go back to, the viewer lands on "/".
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
