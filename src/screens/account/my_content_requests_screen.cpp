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
    if (item.type == QLatin1String("MOVIE"))
        parts << QStringLiteral("Film");
    else if (item.type == QLatin1String("SERIES"))
        parts << QStringLiteral("Série");
    else
        parts << QStringLiteral("Autre");
    if (item.year)
        parts << QString::number(*item.year);
    parts << QStringLiteral("demandé le ") + accountDateLabel(item.createdAt);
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

struct MyContentRequestsFlow {
    static QCoro::Task<void> load(ProviderContainer* container, QPointer<MyContentRequestsState> page)
    {
        co_await portalTokenRead(*container);
        if (!page)
            co_return;
        const auto client = container->read(accountPortalClientProvider);
        try {
            const QList<ContentRequestItem> items = co_await client->getMyContentRequests();
            if (!page)
                co_return;
            page->items_.setRecords(items);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "content requests load failed:" << error.what();
            if (!page)
                co_return;
            postSnackBar(page, QStringLiteral("Impossible de charger tes demandes."));
        }
        page->loading_ = false;
        emit page->changed();
    }
};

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
    load();
}

void MyContentRequestsState::load()
{
    if (!container())
        return;
    loading_ = true;
    emit changed();
    startDetached(MyContentRequestsFlow::load(container(), this), lcUi());
}

void MyContentRequestsState::back()
{
    if (!navigation().pop())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
