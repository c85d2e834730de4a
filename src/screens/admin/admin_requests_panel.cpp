/*
 * Backs two admin panels: a list of content requests filtered by status, and a form that sends one
 * announcement, optionally tied to a catalogue title. Both take their client from the container
 * and hand the call to a load or action object, whose callbacks update the state and emit
 * changed(). In the first panel the chosen filter shapes the server query and also decides whether
 * a row stays once its status changes. In the second, typing feeds a delayed search, picking a
 * result empties the list, and send() holds on to the id of an unconfirmed request so that a retry
 * repeats it.
 */
#include "screens/admin/admin_requests_panel.h"

#include "api/account_portal_client.h"
#include "api/media_catalog_client.h"
#include "models/admin_result_models.h"
#include "screens/account/account_screen.h"
#include "screens/admin/admin_console.h"
#include "state/account_session.h"
#include "state/announcements.h"
#include "state/app_state.h"

#include <QPointer>

namespace velmora {

namespace {

constexpr int searchDelayMs = 350;
constexpr int shownResults = 8;

} // namespace

QList<std::pair<QString, QString>> requestFilterChips()
{
    // The empty value is the one load() turns into a query without statuses; "PENDING" comes first
    // and is also the panel's initial filter.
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

// Works on its own copy of the list, so the caller has to put the result back into the model. With
// filter "PENDING", a request that becomes "APPROVED" is removed; with filter "" or "APPROVED" it
// keeps its place and is replaced by a copy carrying the new status. An unknown id changes
// nothing.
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

ContentRequestsPanelState::ContentRequestsPanelState(QObject* parent)
    : ScreenState(parent)
    , requests_([](const ContentRequestItem& request) { return request.id; })
{
    // The ids returned by changing() live in changes_, so its busy signal has to be passed on for
    // QML to read the property again.
    connect(&changes_, &RecordActions::busyChanged, this, &ContentRequestsPanelState::changed);
}

void ContentRequestsPanelState::started()
{
    load();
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
    // Set before load(), which reads filter_ to build the query; changed() goes out first so that
    // the chip switches without waiting for the answer.
    filter_ = status;
    emit changed();
    load();
}

void ContentRequestsPanelState::reload()
{
    requests_.reload();
}

void ContentRequestsPanelState::load()
{
    ProviderContainer* c = container();
    if (!c)
        return;
    // No filter is sent as an absent list, not an empty one; "PENDING" is sent as a list of one.
    const std::optional<QStringList> statuses =
        filter_.isEmpty() ? std::nullopt : std::optional<QStringList>(QStringList{filter_});
    requests_.load(c, accountPortalClientProvider,
        [statuses](AccountPortalClient& portal) { return portal.getAllContentRequests(statuses); },
        {.before = [c] { return portalTokenRead(*c); },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Impossible de charger les demandes."));
                }});
}

QVariantList ContentRequestsPanelState::statusMenu(const QString& id) const
{
    QVariantList entries;
    // The menu can be asked for a request that has just left the list; it is then empty.
    const int row = requests_.model().indexOf(id);
    if (row < 0)
        return entries;
    for (const auto& [value, label] : requestStatusMenu(requests_.model().at(row).status))
        entries.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    return entries;
}

void ContentRequestsPanelState::changeStatus(const QString& id, const QString& status)
{
    if (!container() || requests_.model().indexOf(id) < 0 || status.isEmpty())
        return;
    const auto portal = container()->read(accountPortalClientProvider);
    // Each request id has its own action, so a change on one row does not hold up another. The row
    // is touched only after the server has accepted the status.
    changes_.of(id).run([portal, id, status] { return portal->updateContentRequestStatus(id, status); },
        {.shown =
                [this, id, status] {
                    // filter_ is read when the answer arrives, not when the change was asked. If
                    // the user moved from "PENDING" to all statuses in between, the row stays and
                    // shows its new status.
                    requests_.model().setRecords(
                        requestsAfterChange(requests_.model().records(), id, status, filter_));
                },
            .failureText = QStringLiteral("Échec de la mise à jour du statut.")});
}

NotificationsPanelState::NotificationsPanelState(QObject* parent)
    : ScreenState(parent)
    , results_([](const LibraryItem& item) { return item.id; })
{
    connect(&send_, &UserAction::busyChanged, this, &NotificationsPanelState::changed);
}

QString NotificationsPanelState::typeLabel(const QString& type) const
{
    return type == QLatin1String("SERIES") ? QStringLiteral("Série") : QStringLiteral("Film");
}

void NotificationsPanelState::searchChanged(const QString& text)
{
    debounce_.cancel();
    // Whatever was asked before this change may no longer fill the list.
    results_.cancel();
    const QString query = text.trimmed();
    // Under two characters the list is emptied at once and no timer starts: "a" clears it, "ab" is
    // searched after the delay.
    if (query.size() < 2) {
        results_.clear();
        return;
    }
    // Becomes null when the panel is destroyed, so a timer that fires late does nothing.
    QPointer<NotificationsPanelState> self(this);
    debounce_ = platform::Clock::instance().startTimer(searchDelayMs, false, [self, query] {
        if (self)
            self->search(query);
    });
}

void NotificationsPanelState::search(const QString& query)
{
    ProviderContainer* c = container();
    if (!c)
        return;
    results_.load(c, clientProvider,
        [query](MediaCatalogClient& client) -> QCoro::Task<QList<LibraryItem>> {
            GetLibraryArgs args;
            args.query = query;
            const QList<LibraryItem> items = co_await client.getLibrary(args);
            // The cut is made here, not by the server: 20 matches give the first 8, and 3 matches
            // give all 3.
            co_return items.mid(0, shownResults);
        },
        // Silent: the former results stay.
        {.failed = [](const std::exception_ptr&) {}});
}

void NotificationsPanelState::select(int row)
{
    if (row < 0 || row >= results_.model().count())
        return;
    // Copied into selected_ before the list is cleared, so the choice outlives its row. The timer
    // is cancelled because a pending search would fill the list again under the selection.
    selected_ = results_.model().at(row);
    debounce_.cancel();
    results_.clear();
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
    // Two calls in the same millisecond read the same clock value: if the first returns 5000, the
    // second returns 5001. A clock set back is handled the same way, by counting on from the last
    // id.
    if (id <= lastRequestId_)
        id = lastRequestId_ + 1;
    lastRequestId_ = id;
    return QString::number(id);
}

// Validates the form, settles the request id, then runs the call. A press while a send is running
// is ignored, so one form cannot have two requests under way.
void NotificationsPanelState::send(const QString& title, const QString& body, const QString& imageUrl)
{
    if (send_.busy() || !container())
        return;
    const QString cleanTitle = title.trimmed();
    const QString cleanBody = body.trimmed();
    const QString image = imageUrl.trimmed();
    // Anything filled in, even just an image address or a selected title, counts as a new
    // announcement and goes on to the check below.
    if (justSent_ && !selected_ && cleanTitle.isEmpty() && cleanBody.isEmpty() && image.isEmpty())
        return;
    justSent_ = false;
    if (cleanTitle.isEmpty() || cleanBody.isEmpty()) {
        message_ = QStringLiteral("Renseigne un titre et un texte pour la notification.");
        emit changed();
        return;
    }
    const std::optional<QString> mediaItemId =
        selected_ ? std::optional<QString>(selected_->id) : std::nullopt;
    // Blank and missing addresses both become nullopt, so the comparison with held_ does not see
    // them as different.
    const std::optional<QString> imageAddress =
        image.isEmpty() ? std::nullopt : std::optional<QString>(image);
    // After a failure, a retry that only adds a space after the title compares equal once trimmed
    // and keeps its id; a corrected typo, another image or another selected title gets a new one.
    message_.clear();
    // A server that drops repeated ids would keep the earlier text: the id
    // is reused only for the very same announcement.
    if (!held_ || held_->title != cleanTitle || held_->body != cleanBody ||
        held_->mediaItemId != mediaItemId || held_->imageUrl != imageAddress)
        held_ = HeldRequest{nextRequestId(), cleanTitle, cleanBody, mediaItemId, imageAddress};
    emit changed();
    ProviderContainer* providers = container();
    const auto client = providers->read(clientProvider);
    // The call takes its values by copy, id included, because the fields and held_ may change or
    // disappear before it ends.
    send_.run(
        [client, cleanTitle, cleanBody, mediaItemId, requestId = held_->id, imageAddress] {
            return client->sendNotification(cleanTitle, cleanBody, mediaItemId, requestId, imageAddress);
        },
        // The bell follows what the server stored, whatever became of the panel.
        {.always = [providers](const NotificationResult&) { providers->invalidate(announcementsProvider); },
            .shown =
                [this](const NotificationResult& result) {
                    message_ = notificationSentText(result.sent, result.failed);
                    selected_.reset();
                    results_.clear();
                    // Dropped after a success, so sending the same text again later gets a new id
                    // and counts as a new announcement.
                    held_.reset();
                    // Set before sent() empties the fields, so that the next press on the blank
                    // form finds it true.
                    justSent_ = true;
                    emit sent();
                    emit changed();
                },
            // The id stays: pressing again repeats the same request.
            .failed =
                [this](const std::exception_ptr& error) {
                    message_ = QStringLiteral("Échec de l'envoi : ") + failureText(error);
                    emit changed();
                }});
}

} // namespace velmora
