/*
 * Splits a profile's favorites into films, series and episodes grouped by series, and lets the
 * user open or remove each one in place. A settled list from favoritesProvider goes into
 * FavoritesList, which gives every entry a token, and rebuild() turns that list into the models
 * and parallel token lists that rows are looked up in. A removal hides its entry first, then sends
 * the request in a detached coroutine; the outcome either confirms it and asks for a reload or
 * puts the entry back. The group page works on its own copy of the entries, which rebuild() leaves
 * alone.
 */
#include "screens/catalog/favorites_screen.h"

#include "api/http/friendly_error.h"
#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "models/episode_code.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <stdexcept>

namespace velmora {

namespace {

// Case is ignored on the entry's side only, so the type passed in must be upper case. An entry
// with no type matches nothing and ends up in no section.
bool isType(const FavoriteEntry& entry, QLatin1String type)
{
    return !entry.isEpisode() && entry.type && entry.type->toUpper() == type;
}

// Who a favorite is on the server: what its removal names.
QString identityOf(const FavoriteEntry& entry)
{
    // The prefix keeps the two id spaces apart: episode "7" becomes "E:7" and item "7" becomes
    // "I:7", so removing one never hides the other.
    if (entry.isEpisode())
        return QStringLiteral("E:") + entry.episodeId.value_or(QString());
    return QStringLiteral("I:") + entry.id.value_or(QString());
}

} // namespace

QString FavoriteEpisodeGroup::title() const
{
    if (episodes.isEmpty() || !episodes.first().seriesTitle)
        return QStringLiteral("Série");
    return *episodes.first().seriesTitle;
}

QString FavoriteEpisodeGroup::countLabel() const
{
    return favoriteEpisodeCountLabel(episodes.size());
}

QVariant FavoriteEpisodeGroup::posterUrl() const
{
    // The group is sorted when this is read, so the poster is that of its earliest episode.
    return episodes.isEmpty() ? QVariant() : episodes.first().posterUrlValue();
}

QString favoriteGroupKey(const FavoriteEntry& entry)
{
    if (entry.mediaItemId)
        return *entry.mediaItemId;
    return entry.seriesTitle.value_or(QString());
}

void sortFavoriteEpisodes(QList<FavoriteEntry>& episodes)
{
    // Pairs compare the season first, so (1, 10) comes before (2, 1). Episodes with equal numbers
    // keep their incoming order.
    std::stable_sort(episodes.begin(), episodes.end(), [](const FavoriteEntry& a, const FavoriteEntry& b) {
        const auto keyOf = [](const FavoriteEntry& e) {
            return std::pair(e.seasonNumber.value_or(0), e.episodeNumber.value_or(0));
        };
        return keyOf(a) < keyOf(b);
    });
}

FavoritesSplit splitFavorites(const QList<FavoriteEntry>& entries)
{
    FavoritesSplit split;
    for (const FavoriteEntry& entry : entries) {
        if (entry.isEpisode()) {
            const QString key = favoriteGroupKey(entry);
            if (key.isEmpty())
                continue;
            // A linear search keeps the groups in order of first appearance, which the stable sort
            // below then preserves among equal titles.
            auto group = std::find_if(split.groups.begin(), split.groups.end(),
                [&](const FavoriteEpisodeGroup& g) { return g.key == key; });
            if (group == split.groups.end())
                split.groups.append({key, {entry}});
            else
                group->episodes.append(entry);
        } else if (isType(entry, QLatin1String("MOVIE"))) {
            split.films.append(entry);
        } else if (isType(entry, QLatin1String("SERIES"))) {
            split.series.append(entry);
        }
    }
    // Episodes are sorted before the groups because the group order reads the title of each
    // group's first episode. A group is created with one entry, so first() always has something to
    // return.
    for (FavoriteEpisodeGroup& group : split.groups)
        sortFavoriteEpisodes(group.episodes);
    std::stable_sort(split.groups.begin(), split.groups.end(),
        [](const FavoriteEpisodeGroup& a, const FavoriteEpisodeGroup& b) {
            // A missing series title compares as an empty string, so such a group sorts ahead of
            // the titled ones even though it is displayed as "Série".
            const auto titleOf = [](const FavoriteEpisodeGroup& g) {
                return g.episodes.first().seriesTitle.value_or(QString()).toLower();
            };
            return titleOf(a) < titleOf(b);
        });
    return split;
}

QString favoriteEpisodeCode(const FavoriteEntry& entry)
{
    return episodeCode(entry.seasonNumber.value_or(0), entry.episodeNumber.value_or(0));
}

QString favoriteTitleLabel(const FavoriteEntry& entry)
{
    if (entry.isEpisode())
        return entry.seriesTitle.value_or(QString());
    return entry.title.value_or(QString());
}

QString favoriteSubtitleLabel(const FavoriteEntry& entry)
{
    if (!entry.isEpisode())
        return {};
    // Season 1, episode 2 named "Départ" gives "S01E02 — Départ"; without a name the label stops
    // after the code, with no dangling dash.
    QString label = favoriteEpisodeCode(entry);
    if (entry.episodeName && !entry.episodeName->isEmpty())
        label += QStringLiteral(" — ") + *entry.episodeName;
    return label;
}

QString favoriteEpisodeCountLabel(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 épisode favori");
    return QString::number(count) + QStringLiteral(" épisodes favoris");
}

FavoritesLayout favoritesLayout(double width)
{
    const bool compact = width < 600;
    const double card = compact ? 126 : 150;
    // The row height follows the card: 1.5 * 126 + 50 = 239 when compact, 1.5 * 150 + 50 = 275
    // otherwise. A width of exactly 600 is not compact.
    return {compact, card, 1.5 * card + 50, compact ? 16.0 : 24.0};
}

PlayerRouteArgs favoritePlayRequest(const FavoriteEntry& entry)
{
    PlayerRouteArgs request;
    request.episodeId = entry.episodeId;
    request.seriesId = entry.mediaItemId;
    request.seriesTitle = entry.seriesTitle;
    request.streamUrl = entry.streamUrl.value_or(QString());
    // Builds for example "Nord — S01E02 Départ": the dash separates series and code, and the
    // episode name follows after a plain space.
    request.title =
        entry.seriesTitle.value_or(QString()) + QStringLiteral(" — ") + favoriteEpisodeCode(entry);
    if (entry.episodeName && !entry.episodeName->isEmpty())
        request.title += QLatin1Char(' ') + *entry.episodeName;
    return request;
}

// ---- FavoritesList

void FavoritesList::replace(const QList<FavoriteEntry>& loaded)
{
    // Works on a copy so that each pending removal can strike out its first match by identity.
    // Comparing whole entries instead would let one reappear as soon as the server changed any
    // other field of it.
    QList<FavoriteEntry> left = loaded;
    for (const Pending& pending : pending_) {
        const QString identity = identityOf(pending.entry);
        const auto it = std::find_if(
            left.begin(), left.end(), [&](const FavoriteEntry& e) { return identityOf(e) == identity; });
        if (it != left.end())
            left.erase(it);
    }
    // Every entry gets a fresh token, even one that was already shown, so tokens held from before
    // this call no longer find anything.
    shown_.clear();
    for (const FavoriteEntry& entry : left)
        shown_.append({nextToken_++, entry});
}

std::optional<FavoritesList::Token> FavoritesList::beginRemoval(Token token)
{
    const auto it =
        std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.token == token; });
    if (it == shown_.end())
        return std::nullopt;
    Pending pending{token, it->entry, {}};
    // The followers must be collected before the erase, which invalidates the iterator. Removing B
    // from A, B, C, D records C, D.
    for (auto next = it + 1; next != shown_.end(); ++next)
        pending.after.append(next->entry);
    shown_.erase(it);
    pending_.append(std::move(pending));
    return token;
}

void FavoritesList::removalSucceeded(Token token)
{
    // From here on the entry is no longer filtered out, so a later list that still contains it
    // shows it again.
    pending_.removeIf([&](const Pending& p) { return p.token == token; });
}

void FavoritesList::removalFailed(Token token)
{
    const auto it =
        std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.token == token; });
    if (it == pending_.end())
        return;
    // Copied because the erase destroys the element the iterator points to, while its entry and
    // followers are still needed.
    const Pending pending = *it;
    pending_.erase(it);
    // Back before the nearest entry that followed it and is still shown.
    qsizetype at = shown_.size();
    // Followers may be hidden by removals of their own, hence the search for the nearest one left.
    // With A, B, C, D, if B and C are removed and B fails, C is skipped and B goes before D; if C
    // then fails too, it also lands before D, restoring the order. With no follower left the entry
    // goes to the end.
    for (const FavoriteEntry& follower : pending.after) {
        const auto found =
            std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.entry == follower; });
        if (found != shown_.end()) {
            at = found - shown_.begin();
            break;
        }
    }
    // The entry returns under a new token; the one its removal was started with stays unknown to
    // find().
    shown_.insert(at, {nextToken_++, pending.entry});
}

QList<FavoriteEntry> FavoritesList::entries() const
{
    QList<FavoriteEntry> entries;
    for (const Shown& shown : shown_)
        entries.append(shown.entry);
    return entries;
}

const FavoritesList::Shown* FavoritesList::find(Token token) const
{
    // The result points into shown_, so it must not be kept across replace(), beginRemoval() or
    // removalFailed().
    for (const Shown& shown : shown_)
        if (shown.token == token)
            return &shown;
    return nullptr;
}

// ---- FavoritesState

FavoritesState::FavoritesState(QObject* parent)
    : ScreenState(parent)
    , films_([](const FavoriteEntry& e) { return identityOf(e); })
    , series_([](const FavoriteEntry& e) { return identityOf(e); })
    , groups_([](const FavoriteEpisodeGroup& g) { return g.key; })
    , groupEpisodes_([](const FavoriteEntry& e) { return identityOf(e); })
{ }

// Running removals share this flag and check it after their request, before touching the page.
FavoritesState::~FavoritesState()
{
    *alive_ = false;
}

bool FavoritesState::empty() const
{
    // Entries of no shown kind leave the page as empty as no entry at all.
    return lastLoaded_ && films_.count() == 0 && series_.count() == 0 && groups_.count() == 0;
}

QVariantMap FavoritesState::layout(double width) const
{
    const FavoritesLayout l = favoritesLayout(width);
    return {
        {QStringLiteral("compact"), l.compact},
        {QStringLiteral("cardWidth"), l.cardWidth},
        {QStringLiteral("rowHeight"), l.rowHeight},
        {QStringLiteral("left"), l.leftPadding},
    };
}

void FavoritesState::started()
{
    bind(favorites_, favoritesProvider);
    watch(favoritesProvider, [this](const AsyncValue<QList<FavoriteEntry>>& value) {
        // A settled list that is new (or the answer to our own reload) replaces
        // what is shown; a reload in progress keeps it.
        if (value.kind() == AsyncValue<QList<FavoriteEntry>>::Kind::Data &&
            (!lastLoaded_ || reloadAsked_ || *lastLoaded_ != value.data())) {
            // Keeps the list as the provider delivered it, not as shown, so an unchanged list
            // delivered again causes no rebuild and leaves the tokens valid. After a confirmed
            // removal reloadAsked_ lets even an equal list through, because the entry is no longer
            // pending and must reappear if the server still has it.
            lastLoaded_ = value.data();
            reloadAsked_ = false;
            list_.replace(value.data());
            rebuild();
        }
    });
}

// Derives all main page rows from list_. Row i of films_, series_ and groups_ must correspond to
// index i of filmTokens_, seriesTokens_ and groupTokens_, since entryAt() and openGroup()
// translate rows through them; call this after every change to list_.
void FavoritesState::rebuild()
{
    const QList<FavoritesList::Shown>& shown = list_.shown();
    QList<FavoriteEntry> films;
    QList<FavoriteEntry> series;
    filmTokens_.clear();
    seriesTokens_.clear();
    QList<FavoriteEntry> episodes;
    QHash<QString, QList<FavoritesList::Token>> tokensByKey;
    for (const FavoritesList::Shown& s : shown) {
        if (s.entry.isEpisode()) {
            episodes.append(s.entry);
        } else if (isType(s.entry, QLatin1String("MOVIE"))) {
            films.append(s.entry);
            filmTokens_.append(s.token);
        } else if (isType(s.entry, QLatin1String("SERIES"))) {
            series.append(s.entry);
            seriesTokens_.append(s.token);
        }
    }
    // Only episodes are passed in, so just the groups of the result are used; films and series
    // were separated above to collect their tokens alongside.
    const FavoritesSplit split = splitFavorites(episodes);
    groupTokens_.clear();
    for (const FavoriteEpisodeGroup& group : split.groups) {
        QList<FavoritesList::Token> tokens;
        QList<const FavoritesList::Shown*> candidates;
        for (const FavoritesList::Shown& s : shown)
            if (s.entry.isEpisode() && favoriteGroupKey(s.entry) == group.key)
                candidates.append(&s);
        // The group's episodes in their sorted order, each with its own token.
        for (const FavoriteEntry& episode : group.episodes) {
            for (qsizetype i = 0; i < candidates.size(); ++i) {
                if (candidates[i]->entry == episode) {
                    tokens.append(candidates[i]->token);
                    // A matched candidate is taken out so that two equal entries each receive
                    // their own token instead of sharing the first.
                    candidates.remove(i);
                    break;
                }
            }
        }
        groupTokens_.append(tokens);
    }
    films_.setRecords(films);
    series_.setRecords(series);
    groups_.setRecords(split.groups);
    emit contentChanged();
}

// Token 0 means none, as list tokens start at 1. Group page rows resolve against the page's own
// copy, so they still work after list_ was replaced. The returned pointer lasts only until that
// storage changes, and the token is written only on success.
const FavoriteEntry* FavoritesState::entryAt(int section, int row, FavoritesList::Token* token) const
{
    FavoritesList::Token found = 0;
    if (section == Films && row >= 0 && row < filmTokens_.size())
        found = filmTokens_[row];
    else if (section == Series && row >= 0 && row < seriesTokens_.size())
        found = seriesTokens_[row];
    else if (section == GroupPage && row >= 0 && row < groupShown_.size()) {
        if (token)
            *token = groupShown_[row].token;
        return &groupShown_[row].entry;
    }
    const FavoritesList::Shown* shown = found ? list_.find(found) : nullptr;
    if (!shown)
        return nullptr;
    if (token)
        *token = found;
    return &shown->entry;
}

void FavoritesState::open(int section, int row)
{
    if (const FavoriteEntry* entry = entryAt(section, row, nullptr))
        openEntry(*entry);
}

void FavoritesState::openEntry(const FavoriteEntry& entry)
{
    if (!container())
        return;
    const auto pushItem = [this](const std::optional<QString>& id) {
        if (!id || id->isEmpty())
            return;
        // pathSegment() throws for an id it cannot encode; catching it here turns the click into a
        // log line instead of letting the exception reach the caller.
        try {
            navigation().push(QStringLiteral("/item/") + http::pathSegment(*id));
        } catch (const std::invalid_argument&) {
            qCWarning(lcUi) << "favorite without a usable id";
        }
    };
    if (!entry.isEpisode()) {
        pushItem(entry.id);
        return;
    }
    // Without a stream the episode cannot play: its series' page instead.
    if (!entry.streamUrl || entry.streamUrl->isEmpty()) {
        pushItem(entry.mediaItemId);
        return;
    }
    navigation().push(QStringLiteral("/player"), QVariant::fromValue(favoritePlayRequest(entry)));
}

void FavoritesState::remove(int section, int row)
{
    FavoritesList::Token token = 0;
    const FavoriteEntry* found = entryAt(section, row, &token);
    if (!found)
        return;
    // Copied because the pointer leads into list_ or groupShown_, and both are modified below.
    const FavoriteEntry entry = *found;
    if (section == GroupPage) {
        // The page's copy may be older than the list: find the entry there by identity.
        if (!list_.find(token)) {
            token = 0;
            for (const FavoritesList::Shown& s : list_.shown())
                if (identityOf(s.entry) == identityOf(entry)) {
                    token = s.token;
                    break;
                }
        }
        // A token still 0 means the entry has already left the list, so there is nothing to send
        // and only the page's row goes away.
        if (token && container() && container()->read(selectedProfileProvider))
            startRemoval(token);
        groupShown_.removeIf(
            [&](const FavoritesList::Shown& s) { return s.entry.episodeId == entry.episodeId; });
        QList<FavoriteEntry> rest;
        for (const FavoritesList::Shown& s : groupShown_)
            rest.append(s.entry);
        // The page's model is refilled by hand because rebuild() covers the main sections only.
        // Removing the last episode closes the page.
        groupEpisodes_.setRecords(rest);
        if (groupShown_.isEmpty())
            closeGroup();
        return;
    }
    startRemoval(token);
}

void FavoritesState::startRemoval(FavoritesList::Token token)
{
    if (!container())
        return;
    const auto profile = container()->read(selectedProfileProvider);
    if (!profile)
        return;
    const FavoritesList::Shown* shown = list_.find(token);
    if (!shown)
        return;
    // beginRemoval() erases the element shown points to, so the entry is copied first for the
    // request.
    const FavoriteEntry entry = shown->entry;
    list_.beginRemoval(token);
    rebuild();
    const auto client = container()->read(clientProvider);
    // The profile id is fixed here, so selecting another profile while the request runs does not
    // redirect the removal.
    startDetached(sendRemoval(this, alive_, container(), client, profile->id, entry, token), lcUi());
}

void FavoritesState::openGroup(int row)
{
    if (row < 0 || row >= groupTokens_.size() || groupTokens_[row].isEmpty())
        return;
    groupShown_.clear();
    QList<FavoriteEntry> episodes;
    // Tokens are resolved now and the entries copied, so later reloads neither reorder nor refill
    // the open page.
    for (FavoritesList::Token token : groupTokens_[row]) {
        if (const FavoritesList::Shown* shown = list_.find(token)) {
            groupShown_.append(*shown);
            episodes.append(shown->entry);
        }
    }
    if (groupShown_.isEmpty())
        return;
    groupTitle_ = groups_.at(row).title();
    groupEpisodes_.setRecords(episodes);
    groupOpen_ = true;
    emit groupChanged();
}

void FavoritesState::closeGroup()
{
    if (!groupOpen_)
        return;
    groupOpen_ = false;
    emit groupChanged();
}

// An open group page counts as one step back; only then does navigation move, falling back to "/"
// when there is no earlier page.
void FavoritesState::back()
{
    if (groupOpen_) {
        closeGroup();
        return;
    }
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

// Static with every argument taken by value: the page may be destroyed while the request is
// awaited, so the coroutine may not rely on this.
QCoro::Task<> FavoritesState::sendRemoval(QPointer<FavoritesState> page, std::shared_ptr<bool> alive,
    ProviderContainer* container, std::shared_ptr<MediaCatalogClient> client, QString profileId,
    FavoriteEntry entry, FavoritesList::Token token)
{
    bool ok = true;
    try {
        if (entry.isEpisode())
            co_await client->removeEpisodeFavorite(profileId, entry.episodeId.value_or(QString()));
        else
            co_await client->removeFavorite(profileId, entry.id.value_or(QString()));
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "favorite removal failed:" << error.what();
        ok = false;
    }
    // Both checks matter: QPointer is cleared only in the QObject base destructor, whereas the
    // flag already drops when the FavoritesState destructor starts.
    if (!page || !*alive) {
        // Closed meanwhile: the favorites are stale all the same.
        if (ok)
            container->invalidate(favoritesProvider);
        co_return;
    }
    if (ok) {
        page->list_.removalSucceeded(token);
        // Set before invalidating, so the list that comes back is accepted even if it equals the
        // last one.
        page->reloadAsked_ = true;
        container->invalidate(favoritesProvider);
        co_return;
    }
    // No reload is needed here: the entry is restored from the copy kept in the pending removal.
    page->list_.removalFailed(token);
    page->rebuild();
    postSnackBar(page, QStringLiteral("Impossible de retirer ce favori pour le moment."));
}

} // namespace velmora
