/*
 * Runs the poster card's actions against the catalog client and remembers their outcome per item
 * id. Most actions pass through startBusy, which claims the card, then run on the item's entry in
 * actions_; when that ends, actionsEnded releases the card. Outcomes are stored as overrides in
 * states_, and the read methods prefer them to the item's own fields, so a card is right before
 * its list reloads. The QVariant overloads serve QML and only convert before calling the typed
 * ones. A backend must be set first, because without one the actions return early.
 */
#include "screens/catalog/media_card.h"

#include "api/media_catalog_client.h"
#include "screens/catalog/admin_tools.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/image_url.h"
#include "utils/log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QtDebug>

#include <exception>

namespace velmora {

namespace {

// A card's progress gives way to its outcome, each shown 3 s.
constexpr SnackBarStyle kCardMessage{.durationMs = 3000, .replacesCurrent = true};

// QVariant::value gives a default-constructed LibraryItem when the variant holds something else,
// so a bad argument doesn't fail here. The actions catch it later by refusing an empty id.
LibraryItem itemOf(const QVariant& value)
{
    return value.value<LibraryItem>();
}

// Each server call reads clientProvider anew instead of keeping a client, so a client replaced in
// the container is used from the next call on. Ids and candidates are taken by value because a
// coroutine's reference parameter could dangle once the caller has moved on. The container is not
// owned and must outlive this object.
class ClientCardBackend final : public MediaCardBackend {
public:
    explicit ClientCardBackend(ProviderContainer& container)
        : container_(&container)
    { }

    QCoro::Task<std::optional<QString>> refreshItemMetadata(QString id) override
    {
        const auto client = container_->read(clientProvider);
        co_return co_await client->refreshItemMetadata(std::move(id));
    }
    QCoro::Task<RescanSummary> rescanSeriesEpisodes(QString id) override
    {
        const auto client = container_->read(clientProvider);
        co_return co_await client->rescanSeriesEpisodes(std::move(id));
    }
    QCoro::Task<void> applyItemMatch(QString id, TmdbCandidate candidate) override
    {
        const auto client = container_->read(clientProvider);
        co_await client->applyItemMatch(std::move(id), std::move(candidate));
    }
    QCoro::Task<void> setItemLocked(QString id, bool locked) override
    {
        const auto client = container_->read(clientProvider);
        co_await client->setItemLocked(std::move(id), locked);
    }
    QCoro::Task<std::optional<QString>> getItemPath(QString id) override
    {
        const auto client = container_->read(clientProvider);
        co_return co_await client->getItemPath(std::move(id));
    }
    QCoro::Task<void> deleteItem(QString id) override
    {
        const auto client = container_->read(clientProvider);
        co_await client->deleteItem(std::move(id));
    }
    bool copyText(const QString& text) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        // Reading the text back is how a failed write is noticed, since setText returns nothing.
        return clipboard->text() == text;
    }
    // The batch object lives to the end of the function, so all the invalidations fall inside its
    // scope. withDetail is true after a refresh or a match, which change the item, and false after
    // a deletion, which leaves no detail to fetch again.
    void invalidateLists(const QString& id, bool withDetail) override
    {
        ProviderContainer::Batch batch(*container_);
        container_->invalidate(librarySummariesProvider);
        container_->invalidate(libraryProvider);
        container_->invalidate(groupedMoviesProvider);
        if (withDetail)
            container_->invalidate(itemDetailProvider(id));
    }

private:
    ProviderContainer* container_;
};

} // namespace

std::unique_ptr<MediaCardBackend> makeMediaCardBackend(ProviderContainer& container)
{
    return std::make_unique<ClientCardBackend>(container);
}

// Counts of zero or less are left out. With added 2 and removed 1 the title is followed by
// "actualisé — 2 ajouté(s), 1 supprimé(s)."; with 0 and 0 parts stays empty and the sentence ends
// at "actualisé.", which is also what a refreshed non-series item gets.
QString mediaCardRefreshMessage(const QString& title, qint64 added, qint64 removed)
{
    QStringList parts;
    if (added > 0)
        parts << QStringLiteral("%1 ajouté(s)").arg(added);
    if (removed > 0)
        parts << QStringLiteral("%1 supprimé(s)").arg(removed);
    if (parts.isEmpty())
        return quotedTitle(title) + QStringLiteral(" actualisé.");
    return quotedTitle(title) + QStringLiteral(" actualisé — ") + parts.join(QStringLiteral(", ")) + u'.';
}

MediaCardController::MediaCardController(ScreenState* owner)
    : QObject(owner)
    , actions_(owner)
    , paths_(owner)
{
    // Only actions_ is connected. Path copies run on paths_ and never mark a card busy, so their
    // end has nothing to release.
    connect(&actions_, &RecordActions::busyChanged, this, &MediaCardController::actionsEnded);
}

MediaCardController::~MediaCardController() = default;

void MediaCardController::setBackend(std::unique_ptr<MediaCardBackend> backend)
{
    backend_ = std::move(backend);
}

void MediaCardController::setAdmin(bool admin)
{
    if (admin == admin_)
        return;
    admin_ = admin;
    emit adminChanged();
}

// QML bindings can't track what an invokable method reads, so a change in states_ reaches the
// cards only through the new revision. Call it after the state is written, because slots and
// bindings may read it during the emit.
void MediaCardController::touch()
{
    ++revision_;
    emit changed();
}

// value() returns a default state for an unknown id without inserting one, so drawing cards
// doesn't grow states_. An override that is set but empty still wins over the item's poster; only
// an unset one falls through.
QString MediaCardController::posterUrl(const QVariant& value) const
{
    const LibraryItem item = itemOf(value);
    const CardState state = states_.value(item.id);
    return state.posterOverride.value_or(item.posterUrl.value_or(QString()));
}

QString MediaCardController::posterSource(const QVariant& item) const
{
    const QString url = posterUrl(item);
    return url.isEmpty() ? QString() : optimizedPosterUrl(url);
}

QString MediaCardController::matchStatus(const QVariant& value) const
{
    const LibraryItem item = itemOf(value);
    return states_.value(item.id).matchStatusOverride.value_or(item.matchStatus);
}

bool MediaCardController::isLockedNow(const LibraryItem& item) const
{
    return states_.value(item.id).lockOverride.value_or(item.isLocked);
}

bool MediaCardController::isLocked(const QVariant& item) const
{
    return isLockedNow(itemOf(item));
}

// The comparison is exact and goes through the override, so the mark disappears as soon as a match
// or a non-series refresh has stored "MATCHED", even while the item itself still carries its old
// status.
bool MediaCardController::needsReview(const QVariant& item) const
{
    return matchStatus(item) != QLatin1String("MATCHED");
}

QString MediaCardController::lockText(const QVariant& item) const
{
    return isLocked(item) ? QStringLiteral("Déverrouiller les métadonnées")
                          : QStringLiteral("Verrouiller les métadonnées");
}

QString MediaCardController::lockSubtitle(const QVariant& item) const
{
    return isLocked(item)
        ? QString()
        : QStringLiteral("Ignoré par les prochains scans (gain de temps sur du contenu déjà validé)");
}

QString MediaCardController::deleteMessage(const QVariant& item) const
{
    return QStringLiteral("Cette action supprime ") + quotedTitle(itemOf(item).title) +
        QStringLiteral(" à la fois de la médiathèque ET le fichier réel sur le NAS. Ce n'est pas juste "
                       "retirer la fiche — le fichier vidéo sera vraiment effacé. Impossible à annuler.");
}

// Claims the card for one action and returns false when it can't be claimed. Callers must stop on
// false and start their action on true, since only the end of that action clears running.
bool MediaCardController::startBusy(const QString& id)
{
    if (!backend_ || id.isEmpty() || actions_.busy(id))
        return false;
    // This inserts the entry, which is why the empty id is turned away first. The reference must
    // not be used after touch(), as a slot could add another entry and rehash the table.
    CardState& state = states_[id];
    // Not covered by the actions_ check above: after a deletion the action is over, yet the card
    // stays busy until the list reloads.
    if (state.busy)
        return false;
    state.busy = true;
    state.running = true;
    // A flag left by an earlier deletion would otherwise keep the card busy after this action
    // ends.
    state.keepOverlay = false;
    touch();
    return true;
}

// The signal doesn't say which item finished, so all entries are compared with actions_. An entry
// marked running whose action is no longer busy has just ended.
void MediaCardController::actionsEnded()
{
    bool any = false;
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        if (it->running && !actions_.busy(it.key())) {
            it->running = false;
            // A deletion sets keepOverlay in its always callback, which has to come before this
            // check for the overlay to stay.
            if (!it->keepOverlay)
                it->busy = false;
            any = true;
        }
    }
    // One notification after the loop covers several ended actions, and keeps slots from changing
    // states_ while it is being iterated.
    if (any)
        touch();
}

void MediaCardController::listReloaded()
{
    bool any = false;
    for (CardState& state : states_) {
        // Cards with an action in progress keep their overlay. If A was deleted and its action has
        // ended while B is still refreshing, a reload clears A and leaves B busy.
        if (state.busy && !state.running) {
            state.busy = false;
            any = true;
        }
    }
    if (any)
        touch();
}

// ---- Actions ----

void MediaCardController::refresh(const QVariant& item)
{
    refresh(itemOf(item));
}

void MediaCardController::refresh(const LibraryItem& item)
{
    if (!startBusy(item.id))
        return;
    postSnackBar(this,
        QStringLiteral("Actualisation de ") + quotedTitle(item.title) + QStringLiteral(" en cours…"),
        kCardMessage);
    // One result type for both kinds of refresh: a series fills the counts, any other item fills
    // the poster and leaves the counts at 0.
    struct Refreshed {
        std::optional<QString> poster;
        qint64 added = 0;
        qint64 removed = 0;
    };
    MediaCardBackend* backend = backend_.get();
    // The answer can arrive after the controller is destroyed, so always checks this guarded
    // pointer before it touches the states or the backend.
    QPointer<MediaCardController> self(this);
    actions_.of(item.id).run(
        [backend, item]() -> QCoro::Task<Refreshed> {
            if (item.isSeries()) {
                const RescanSummary summary = co_await backend->rescanSeriesEpisodes(item.id);
                co_return Refreshed{std::nullopt, summary.episodesAdded, summary.episodesRemoved};
            }
            co_return Refreshed{co_await backend->refreshItemMetadata(item.id)};
        },
        // The server changed: the card and the lists follow, whatever became of the page.
        {.always =
                [self, item](const Refreshed& refreshed) {
                    if (!self)
                        return;
                    // A series rescan returns no poster and only looks at episodes, so storing its
                    // result would wipe an existing poster override and claim a match that wasn't
                    // made.
                    if (!item.isSeries()) {
                        CardState& state = self->states_[item.id];
                        state.posterOverride = refreshed.poster;
                        state.matchStatusOverride = QStringLiteral("MATCHED");
                    }
                    self->backend_->invalidateLists(item.id, true);
                },
            .shown =
                [this, item](const Refreshed& refreshed) {
                    postSnackBar(this,
                        mediaCardRefreshMessage(item.title, refreshed.added, refreshed.removed),
                        kCardMessage);
                },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Échec de l'actualisation."), kCardMessage);
                }});
}

void MediaCardController::applyMatch(const QVariant& item, const QVariant& candidate)
{
    if (!candidate.canConvert<TmdbCandidate>())
        return;
    applyMatch(itemOf(item), candidate.value<TmdbCandidate>());
}

// Besides the new poster and status, a successful match shows the item as locked. All three are
// set at once, so the card doesn't wait for the lists invalidated here.
void MediaCardController::applyMatch(const LibraryItem& item, const TmdbCandidate& candidate)
{
    if (!startBusy(item.id))
        return;
    postSnackBar(this, QStringLiteral("Application de ") + quotedTitle(candidate.title) + QStringLiteral("…"),
        kCardMessage);
    MediaCardBackend* backend = backend_.get();
    QPointer<MediaCardController> self(this);
    actions_.of(item.id).run(
        [backend, id = item.id, candidate] { return backend->applyItemMatch(id, candidate); },
        {.always =
                [self, id = item.id, poster = candidate.posterUrl] {
                    if (!self)
                        return;
                    CardState& state = self->states_[id];
                    state.posterOverride = poster;
                    state.matchStatusOverride = QStringLiteral("MATCHED");
                    state.lockOverride = true;
                    self->backend_->invalidateLists(id, true);
                },
            .shown =
                [this, title = item.title] {
                    postSnackBar(this, quotedTitle(title) + QStringLiteral(" mis à jour."), kCardMessage);
                },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Échec de l'application."), kCardMessage);
                }});
}

void MediaCardController::metadataSaved(const QVariant& item)
{
    metadataSaved(itemOf(item));
}

void MediaCardController::metadataSaved(const LibraryItem& item)
{
    // The editor's save invalidated the lists already, whatever became of it.
    if (!backend_ || item.id.isEmpty())
        return;
    states_[item.id].lockOverride = true;
    // No action runs here, so actionsEnded won't follow and the revision has to be bumped
    // directly.
    touch();
    postSnackBar(this, quotedTitle(item.title) + QStringLiteral(" mis à jour."), kCardMessage);
}

void MediaCardController::toggleLock(const QVariant& item)
{
    toggleLock(itemOf(item));
}

void MediaCardController::toggleLock(const LibraryItem& item)
{
    // Taken from the override first, because the lists aren't reloaded after a lock change and
    // item.isLocked may be out of date. For example, an item listed as unlocked but locked since
    // by a match has lockOverride true, so wanted is false and the click unlocks it.
    const bool wanted = !isLockedNow(item);
    if (!startBusy(item.id))
        return;
    MediaCardBackend* backend = backend_.get();
    QPointer<MediaCardController> self(this);
    // The lock changes what the next scans do, not what the lists show: nothing reloads.
    actions_.of(item.id).run([backend, id = item.id, wanted] { return backend->setItemLocked(id, wanted); },
        {.always =
                [self, id = item.id, wanted] {
                    // There is no touch() here: the end of the action reaches actionsEnded, which
                    // bumps the revision for this card.
                    if (self)
                        self->states_[id].lockOverride = wanted;
                },
            .shown =
                [this, title = item.title, wanted] {
                    postSnackBar(this,
                        quotedTitle(title) +
                            (wanted ? QStringLiteral(" verrouillé — ignoré par les prochains scans.")
                                    : QStringLiteral(" déverrouillé.")),
                        kCardMessage);
                },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Échec du verrouillage."), kCardMessage);
                }});
}

void MediaCardController::copyPath(const QVariant& item)
{
    copyPath(itemOf(item));
}

// Bypasses startBusy, so a path can be copied while the card is busy with something else. That is
// why the backend and id checks are repeated here.
void MediaCardController::copyPath(const LibraryItem& item)
{
    if (!backend_ || item.id.isEmpty())
        return;
    MediaCardBackend* backend = backend_.get();
    paths_.of(item.id).run([backend, id = item.id] { return backend->getItemPath(id); },
        {.shown =
                [this](const std::optional<QString>& path) {
                    // A missing or empty path is an answer, not an error, and has its own message.
                    // A clipboard failure shares the text of a failed request.
                    if (!path || path->isEmpty())
                        postSnackBar(this, QStringLiteral("Aucun chemin disponible."), kCardMessage);
                    else if (!backend_->copyText(*path))
                        postSnackBar(
                            this, QStringLiteral("Impossible de récupérer le chemin."), kCardMessage);
                    else
                        postSnackBar(this, QStringLiteral("Chemin copié."), kCardMessage);
                },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Impossible de récupérer le chemin."), kCardMessage);
                }});
}

void MediaCardController::deleteConfirmed(const QVariant& item)
{
    deleteConfirmed(itemOf(item));
}

// On success the card stays busy beyond the end of the action, and listReloaded releases it if the
// item is still listed. On failure keepOverlay stays false, so actionsEnded frees the card at
// once.
void MediaCardController::deleteConfirmed(const LibraryItem& item)
{
    if (!startBusy(item.id))
        return;
    postSnackBar(this, QStringLiteral("Suppression en cours…"), kCardMessage);
    MediaCardBackend* backend = backend_.get();
    QPointer<MediaCardController> self(this);
    actions_.of(item.id).run([backend, id = item.id] { return backend->deleteItem(id); },
        {.always =
                [self, id = item.id] {
                    if (!self)
                        return;
                    // The overlay stays until the reloaded list drops the item.
                    self->states_[id].keepOverlay = true;
                    self->backend_->invalidateLists(id, false);
                },
            .shown =
                [this, title = item.title] {
                    postSnackBar(this, quotedTitle(title) + QStringLiteral(" supprimé."), kCardMessage);
                },
            .failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Échec de la suppression."), kCardMessage);
                }});
}

} // namespace velmora
