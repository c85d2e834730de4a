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

struct UnmatchedFlow {
    static QCoro::Task<void> load(QPointer<UnmatchedPanelState> page)
    {
        const auto ticket = page->loads_.next();
        page->loading_ = true;
        emit page->changed();
        const auto client = page->container()->read(clientProvider);
        std::optional<QList<LibraryItem>> items;
        try {
            items = co_await client->getUnmatchedItems();
        } catch (const std::exception& error) {
            qCWarning(lcUi) << "unmatched load failed:" << error.what();
        }
        if (!page || !ticket.isLatest())
            co_return;
        if (items) {
            page->list_ = *items;
            page->items_.setRecords(*items);
        } else {
            postSnackBar(page, QStringLiteral("Impossible de charger la liste."));
        }
        page->loading_ = false;
        emit page->changed();
    }

    static QCoro::Task<void> refresh(QPointer<UnmatchedPanelState> page, LibraryItem item)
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

    static QCoro::Task<void> apply(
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
};

UnmatchedPanelState::UnmatchedPanelState(QObject* parent)
    : ScreenState(parent)
    , items_([](const LibraryItem& item) { return item.id; })
{ }

void UnmatchedPanelState::load()
{
    if (container())
        startDetached(UnmatchedFlow::load(this), lcUi());
}

void UnmatchedPanelState::refresh(const QString& id)
{
    if (!container())
        return;
    if (const auto item = find(id))
        startDetached(UnmatchedFlow::refresh(this, *item), lcUi());
}

void UnmatchedPanelState::applyMatch(const QString& id, const QVariant& candidate)
{
    if (!container() || !candidate.canConvert<TmdbCandidate>())
        return;
    if (const auto item = find(id))
        startDetached(UnmatchedFlow::apply(this, *item, candidate.value<TmdbCandidate>()), lcUi());
}

std::optional<LibraryItem> UnmatchedPanelState::find(const QString& id) const
{
    for (const LibraryItem& item : list_) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void UnmatchedPanelState::finish(const LibraryItem& item, const UnmatchedOutcome& outcome)
{
    if (outcome.removed) {
        list_.removeIf([&](const LibraryItem& other) { return other.id == item.id; });
        items_.setRecords(list_);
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

} // namespace velmora
