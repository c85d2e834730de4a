/*
 * Lists the items left without a match and runs two actions on their rows: a metadata refresh, and
 * the application of a chosen candidate. Both look the row up, start a request under its id and
 * end in finish(), which shows the outcome's message and, when the outcome removes the row, drops
 * it and invalidates the catalog providers. Actions are tracked per row, so several rows can be
 * busy together.
 */
#include "screens/admin/admin_unmatched_panel.h"

#include "api/media_catalog_client.h"
#include "models/admin_models.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "api/http/friendly_error.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString unmatchedCountText(qint64 count)
{
    // Compared with 2 because French keeps the singular for zero as well as for one.
    return QString::number(count) + (count >= 2 ? QStringLiteral(" titres") : QStringLiteral(" titre")) +
        QStringLiteral(" sans reconnaissance fiable");
}

UnmatchedOutcome refreshOutcome(const QString& title, bool failed, const std::optional<QString>& posterUrl)
{
    // Tested before the poster: a failed call passes no poster either, and would otherwise read as
    // a search that found nothing.
    if (failed)
        return {false, QStringLiteral("Échec de l'actualisation.")};
    if (!posterUrl)
        return {false, QStringLiteral("Toujours aucune correspondance trouvée.")};
    return {true, QLatin1Char('"') + title + QStringLiteral("\" actualisé.")};
}

UnmatchedOutcome applyOutcome(const QString& title, bool failed)
{
    if (failed)
        return {false, QStringLiteral("Échec de l'application.")};
    return {true, QLatin1Char('"') + title + QStringLiteral("\" identifié.")};
}

UnmatchedPanelState::UnmatchedPanelState(QObject* parent)
    : ScreenState(parent)
    , items_([](const LibraryItem& item) { return item.id; })
{
    connect(&items_.model(), &RecordListModel::countChanged, this, &UnmatchedPanelState::changed);
    // busyId_ is cleared here only once no row is busy, and before changed(), so listeners read
    // both busy properties in step.
    connect(&actions_, &RecordActions::busyChanged, this, [this] {
        if (actions_.busyIds().isEmpty() && !busyId_.isEmpty())
            busyId_.clear();
        emit changed();
    });
}

void UnmatchedPanelState::started()
{
    items_.load(container(), clientProvider,
        [](MediaCatalogClient& client) { return client.getUnmatchedItems(); },
        {.failed = [this](const std::exception_ptr&) {
            postSnackBar(this, QStringLiteral("Impossible de charger la liste."));
        }});
}

void UnmatchedPanelState::load()
{
    items_.reload();
}

void UnmatchedPanelState::refresh(const QString& id)
{
    const auto item = find(id);
    // A row that has left the list, or whose action still runs, sends nothing.
    if (!container() || !item || actions_.busy(id))
        return;
    const auto client = container()->read(clientProvider);
    // Holds just the row started last; busyIds() gives the full set.
    busyId_ = item->id;
    actions_.of(item->id).run([client, id = item->id] { return client->refreshItemMetadata(id); },
        {.shown =
                [this, item = *item](const std::optional<QString>& poster) {
                    finish(item, refreshOutcome(item.title, false, poster));
                },
            .failed =
                [this, item = *item](const std::exception_ptr& error) {
                    qCWarning(lcUi) << "item refresh failed:" << friendlyErrorMessage(error);
                    finish(item, refreshOutcome(item.title, true, std::nullopt));
                }});
    emit changed();
}

void UnmatchedPanelState::applyMatch(const QString& id, const QVariant& candidate)
{
    const auto item = find(id);
    // The candidate's type is checked before value() is called below, which would otherwise yield
    // a default-built candidate.
    if (!container() || !candidate.canConvert<TmdbCandidate>() || !item || actions_.busy(id))
        return;
    const auto client = container()->read(clientProvider);
    busyId_ = item->id;
    actions_.of(item->id).run(
        [client, id = item->id, match = candidate.value<TmdbCandidate>()] {
            return client->applyItemMatch(id, match);
        },
        {.shown = [this, item = *item] { finish(item, applyOutcome(item.title, false)); },
            .failed =
                [this, item = *item](const std::exception_ptr& error) {
                    qCWarning(lcUi) << "match apply failed:" << friendlyErrorMessage(error);
                    finish(item, applyOutcome(item.title, true));
                }});
    emit changed();
}

std::optional<LibraryItem> UnmatchedPanelState::find(const QString& id) const
{
    const int row = items_.model().indexOf(id);
    // at() needs a valid row, so an unknown id becomes nullopt, which both actions treat as
    // nothing to do.
    if (row < 0)
        return std::nullopt;
    return items_.model().at(row);
}

void UnmatchedPanelState::finish(const LibraryItem& item, const UnmatchedOutcome& outcome)
{
    if (outcome.removed) {
        QList<LibraryItem> left = items_.model().records();
        // Filters the current records by id instead of reusing a row number, because other rows
        // may have gone during the request.
        left.removeIf([&](const LibraryItem& other) { return other.id == item.id; });
        items_.model().setRecords(left);
        ProviderContainer* providers = container();
        // Lives to the end of this block, so it spans the three invalidations.
        ProviderContainer::Batch batch(*providers);
        providers->invalidate(librarySummariesProvider);
        providers->invalidate(libraryProvider);
        providers->invalidate(itemDetailProvider(item.id));
    }
    postSnackBar(this, outcome.message);
    busyId_.clear();
    emit changed();
}

} // namespace velmora
