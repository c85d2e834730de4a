#include "screens/admin/admin_unmatched_panel.h"

#include "api/media_catalog_client.h"
#include "models/admin_models.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

QString unmatchedCountText(qint64 count)
{
    return QString::number(count) + (count >= 2 ? QStringLiteral(" titres") : QStringLiteral(" titre")) +
        QStringLiteral(" sans reconnaissance fiable");
}

UnmatchedOutcome refreshOutcome(const QString& title, bool failed, const std::optional<QString>& posterUrl)
{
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
    if (!container())
        return;
    if (const auto item = find(id))
        startDetached(sendRefresh(this, *item), lcUi());
}

void UnmatchedPanelState::applyMatch(const QString& id, const QVariant& candidate)
{
    if (!container() || !candidate.canConvert<TmdbCandidate>())
        return;
    if (const auto item = find(id))
        startDetached(sendMatch(this, *item, candidate.value<TmdbCandidate>()), lcUi());
}

std::optional<LibraryItem> UnmatchedPanelState::find(const QString& id) const
{
    const int row = items_.model().indexOf(id);
    if (row < 0)
        return std::nullopt;
    return items_.model().at(row);
}

void UnmatchedPanelState::finish(const LibraryItem& item, const UnmatchedOutcome& outcome)
{
    if (outcome.removed) {
        QList<LibraryItem> left = items_.model().records();
        left.removeIf([&](const LibraryItem& other) { return other.id == item.id; });
        items_.model().setRecords(left);
        ProviderContainer* providers = container();
        ProviderContainer::Batch batch(*providers);
        providers->invalidate(librarySummariesProvider);
        providers->invalidate(libraryProvider);
        providers->invalidate(itemDetailProvider(item.id));
    }
    postSnackBar(this, outcome.message);
    busyId_.clear();
    emit changed();
}

QCoro::Task<> UnmatchedPanelState::sendRefresh(QPointer<UnmatchedPanelState> page, LibraryItem item)
{
    page->busyId_ = item.id;
    emit page->changed();
    const auto client = page->container()->read(clientProvider);
    bool failed = false;
    std::optional<QString> poster;
    try {
        poster = co_await client->refreshItemMetadata(item.id);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "item refresh failed:" << error.what();
        failed = true;
    }
    if (page)
        page->finish(item, refreshOutcome(item.title, failed, poster));
}

QCoro::Task<> UnmatchedPanelState::sendMatch(
    QPointer<UnmatchedPanelState> page, LibraryItem item, TmdbCandidate candidate)
{
    page->busyId_ = item.id;
    emit page->changed();
    const auto client = page->container()->read(clientProvider);
    bool failed = false;
    try {
        co_await client->applyItemMatch(item.id, candidate);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "match apply failed:" << error.what();
        failed = true;
    }
    if (page)
        page->finish(item, applyOutcome(item.title, failed));
}

} // namespace velmora
