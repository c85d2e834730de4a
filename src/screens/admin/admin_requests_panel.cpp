#include "screens/admin/admin_requests_panel.h"

#include "api/account_portal_client.h"
#include "api/media_catalog_client.h"
#include "models/admin_result_models.h"
#include "screens/account/account_screen.h"
#include "screens/admin/admin_console.h"
#include "state/account_session.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

namespace {

constexpr int searchDelayMs = 350;
constexpr int shownResults = 8;

QString requestTypeLabel(const QString& type)
{
    if (type == QLatin1String("MOVIE"))
        return QStringLiteral("Film");
    if (type == QLatin1String("SERIES"))
        return QStringLiteral("Série");
    return QStringLiteral("Autre");
}

} // namespace

QList<std::pair<QString, QString>> requestFilterChips()
{
    return {
        {QStringLiteral("PENDING"), QStringLiteral("En attente")},
        {QString(), QStringLiteral("Toutes")},
        {QStringLiteral("APPROVED"), QStringLiteral("Acceptées")},
        {QStringLiteral("REJECTED"), QStringLiteral("Refusées")},
        {QStringLiteral("FULFILLED"), QStringLiteral("Disponibles")},
    };
}

QList<std::pair<QString, QString>> requestStatusMenu(const QString& current)
{
    const QList<std::pair<QString, QString>> all = {
        {QStringLiteral("APPROVED"), QStringLiteral("Accepter")},
        {QStringLiteral("REJECTED"), QStringLiteral("Refuser")},
        {QStringLiteral("FULFILLED"), QStringLiteral("Marquer disponible")},
        {QStringLiteral("PENDING"), QStringLiteral("Remettre en attente")},
    };
    QList<std::pair<QString, QString>> entries;
    for (const auto& entry : all) {
        if (entry.first != current)
            entries.append(entry);
    }
    return entries;
}

QString requestDetailLine(const ContentRequestItem& request)
{
    QStringList parts{requestTypeLabel(request.type)};
    if (request.year)
        parts.append(QString::number(*request.year));
    if (request.userEmail && !request.userEmail->isEmpty())
        parts.append(*request.userEmail);
    parts.append(accountDateLabel(request.createdAt));
    return parts.join(QStringLiteral(" · "));
}

QList<ContentRequestItem> requestsAfterChange(
    QList<ContentRequestItem> requests, const QString& id, const QString& status, const QString& filter)
{
    if (!filter.isEmpty() && status != filter) {
        requests.removeIf([&](const ContentRequestItem& r) { return r.id == id; });
        return requests;
    }
    for (ContentRequestItem& request : requests) {
        if (request.id == id)
            request = request.withStatus(status);
    }
    return requests;
}

QString notificationSentText(qint64 sent, qint64 failed)
{
    QString text = QStringLiteral("Annonce enregistrée dans la cloche. Notification envoyée à ") +
        countLabel(sent, QStringLiteral("appareil"));
    if (failed > 0)
        text += QStringLiteral(" (%1 notification(s) non envoyée(s))").arg(failed);
    return text + QStringLiteral(".");
}

struct RequestsFlow {
    static QCoro::Task<void> load(QPointer<ContentRequestsPanelState> page)
    {
        const auto ticket = page->loads_.next();
        const QString filter = page->filter_;
        page->loading_ = true;
        emit page->changed();
        ProviderContainer* container = page->container();
        co_await portalTokenRead(*container);
        if (!page || !ticket.isLatest())
            co_return;
        const auto portal = container->read(accountPortalClientProvider);
        const std::optional<QStringList> statuses =
            filter.isEmpty() ? std::nullopt : std::optional<QStringList>(QStringList{filter});
        bool ok = false;
        QList<ContentRequestItem> requests;
        try {
            requests = co_await portal->getAllContentRequests(statuses);
            ok = true;
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "content requests load failed:" << error.what();
        }
        if (!page || !ticket.isLatest())
            co_return;
        page->loading_ = false;
        if (ok)
            page->setRequests(requests);
        else
            postSnackBar(page, QStringLiteral("Impossible de charger les demandes."));
        emit page->changed();
    }

    static QCoro::Task<void> change(
        QPointer<ContentRequestsPanelState> page, ContentRequestItem request, QString status)
    {
        page->changing_.insert(request.id);
        emit page->changed();
        const auto portal = page->container()->read(accountPortalClientProvider);
        bool ok = false;
        try {
            co_await portal->updateContentRequestStatus(request.id, status);
            ok = true;
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "content request status change failed:" << error.what();
        }
        if (!page)
            co_return;
        page->changing_.remove(request.id);
        if (ok)
            page->setRequests(requestsAfterChange(page->requests_, request.id, status, page->filter_));
        else
            postSnackBar(page, QStringLiteral("Échec de la mise à jour du statut."));
        emit page->changed();
    }
};

ContentRequestsPanelState::ContentRequestsPanelState(QObject* parent)
    : ScreenState(parent)
    , model_([](const ContentRequestItem& request) { return request.id; })
{ }

void ContentRequestsPanelState::started()
{
    reload();
}

QVariantList ContentRequestsPanelState::filterChips() const
{
    QVariantList chips;
    for (const auto& [value, label] : requestFilterChips())
        chips.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    return chips;
}

void ContentRequestsPanelState::chooseFilter(const QString& status)
{
    filter_ = status;
    emit changed();
    reload();
}

void ContentRequestsPanelState::reload()
{
    if (container())
        startDetached(RequestsFlow::load(this), lcUi());
}

QString ContentRequestsPanelState::detail(int row) const
{
    return row >= 0 && row < requests_.size() ? requestDetailLine(requests_.at(row)) : QString();
}

QString ContentRequestsPanelState::notes(int row) const
{
    return row >= 0 && row < requests_.size() ? requests_.at(row).notes.value_or(QString()) : QString();
}

QString ContentRequestsPanelState::typeIcon(int row) const
{
    const bool series =
        row >= 0 && row < requests_.size() && requests_.at(row).type == QLatin1String("SERIES");
    return series ? QStringLiteral("tv") : QStringLiteral("movie");
}

QVariantList ContentRequestsPanelState::statusMenu(int row) const
{
    QVariantList entries;
    if (row < 0 || row >= requests_.size())
        return entries;
    for (const auto& [value, label] : requestStatusMenu(requests_.at(row).status))
        entries.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    return entries;
}

void ContentRequestsPanelState::changeStatus(int row, const QString& status)
{
    if (!container() || row < 0 || row >= requests_.size() || status.isEmpty())
        return;
    startDetached(RequestsFlow::change(this, requests_.at(row), status), lcUi());
}

void ContentRequestsPanelState::setRequests(QList<ContentRequestItem> requests)
{
    requests_ = std::move(requests);
    model_.setRecords(requests_);
}

struct NotificationsFlow {
    static QCoro::Task<void> search(QPointer<NotificationsPanelState> page, QString query)
    {
        const auto ticket = page->searches_.next();
        page->searching_ = true;
        emit page->changed();
        const auto client = page->container()->read(clientProvider);
        GetLibraryArgs args;
        args.query = query;
        bool ok = false;
        QList<LibraryItem> items;
        try {
            items = co_await client->getLibrary(args);
            ok = true;
        } catch (const std::exception& error) {
            // Silent: the former results stay.
            qCWarning(lcUi) << "notification title search failed:" << error.what();
        }
        if (!page || !ticket.isLatest())
            co_return;
        if (ok)
            page->results_.setRecords(items.mid(0, shownResults));
        page->searching_ = false;
        emit page->changed();
    }

    static QCoro::Task<void> send(QPointer<NotificationsPanelState> page, QString title, QString body,
        std::optional<QString> mediaItemId, QString requestId, std::optional<QString> imageUrl)
    {
        ProviderContainer* container = page->container();
        const auto client = container->read(clientProvider);
        QString failure;
        NotificationResult result;
        try {
            result = co_await client->sendNotification(title, body, mediaItemId, requestId, imageUrl);
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "notification send failed:" << error.what();
            failure = failureText(error);
        }
        if (!page)
            co_return;
        if (failure.isEmpty()) {
            container->invalidate(announcementsProvider);
            page->message_ = notificationSentText(result.sent, result.failed);
            page->selected_.reset();
            page->results_.setRecords({});
            page->held_.reset();
            emit page->sent();
        } else {
            // The id stays: pressing again repeats the same request.
            page->message_ = QStringLiteral("Échec de l'envoi : ") + failure;
        }
        page->sending_ = false;
        emit page->changed();
    }
};

NotificationsPanelState::NotificationsPanelState(QObject* parent)
    : ScreenState(parent)
    , results_([](const LibraryItem& item) { return item.id; })
{ }

QString NotificationsPanelState::typeLabel(const QString& type) const
{
    return type == QLatin1String("SERIES") ? QStringLiteral("Série") : QStringLiteral("Film");
}

void NotificationsPanelState::searchChanged(const QString& text)
{
    debounce_.cancel();
    // Whatever was asked before this change may no longer fill the list.
    searches_.cancel();
    const QString query = text.trimmed();
    if (query.size() < 2) {
        results_.setRecords({});
        if (searching_) {
            searching_ = false;
            emit changed();
        }
        return;
    }
    QPointer<NotificationsPanelState> self(this);
    debounce_ = platform::Clock::instance().startTimer(searchDelayMs, false, [self, query] {
        if (self && self->container())
            startDetached(NotificationsFlow::search(self, query), lcUi());
    });
}

void NotificationsPanelState::select(int row)
{
    if (row < 0 || row >= results_.count())
        return;
    selected_ = results_.at(row);
    debounce_.cancel();
    searches_.cancel();
    searching_ = false;
    results_.setRecords({});
    emit changed();
}

void NotificationsPanelState::clearSelection()
{
    selected_.reset();
    emit changed();
}

QString NotificationsPanelState::nextRequestId()
{
    // Microseconds since the epoch, never the same twice in one panel.
    qint64 id = platform::Clock::instance().now().toMSecsSinceEpoch() * 1000;
    if (id <= lastRequestId_)
        id = lastRequestId_ + 1;
    lastRequestId_ = id;
    return QString::number(id);
}

void NotificationsPanelState::send(const QString& title, const QString& body, const QString& imageUrl)
{
    if (sending_ || !container())
        return;
    const QString cleanTitle = title.trimmed();
    const QString cleanBody = body.trimmed();
    if (cleanTitle.isEmpty() || cleanBody.isEmpty()) {
        message_ = QStringLiteral("Renseigne un titre et un texte pour la notification.");
        emit changed();
        return;
    }
    const QString image = imageUrl.trimmed();
    const std::optional<QString> mediaItemId =
        selected_ ? std::optional<QString>(selected_->id) : std::nullopt;
    const std::optional<QString> imageAddress =
        image.isEmpty() ? std::nullopt : std::optional<QString>(image);
    sending_ = true;
    message_.clear();
    // A server that drops repeated ids would keep the earlier text: the id
    // is reused only for the very same announcement.
    if (!held_ || held_->title != cleanTitle || held_->body != cleanBody ||
        held_->mediaItemId != mediaItemId || held_->imageUrl != imageAddress)
        held_ = HeldRequest{nextRequestId(), cleanTitle, cleanBody, mediaItemId, imageAddress};
    emit changed();
    startDetached(
        NotificationsFlow::send(this, cleanTitle, cleanBody, mediaItemId, held_->id, imageAddress), lcUi());
}

} // namespace velmora
