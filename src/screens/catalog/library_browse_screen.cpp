/*
 * Holds the type, genre and sort chosen on a library page and keeps the matching list bound to the
 * grid. Each choose method takes the same path: turn the menu's value into an optional, stop if
 * nothing changed, store it, signal, then call rebind(). Films go to tiles_ as a grouped list and
 * any other type to items_, with one subscription shared by both. Library summaries can force the
 * type when only one kind is present. The free functions supply the sort table, tile keys and item
 * navigation.
 */
#include "screens/catalog/library_browse_screen.h"

#include "api/http/url_encoding.h"
#include "state/app_state.h"
#include "utils/log.h"

#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <stdexcept>

namespace velmora {

std::optional<QString> singleKindType(
    const std::optional<QList<LibrarySummary>>& summaries, const QString& libraryId)
{
    if (!summaries)
        return std::nullopt;
    for (const LibrarySummary& summary : *summaries) {
        if (summary.id != libraryId)
            continue;
        const bool movies = summary.movieCount > 0;
        const bool series = summary.seriesCount > 0;
        // Equal flags mean both kinds or neither, so no type is forced. With 12 films and 0 series
        // the flags differ and the result is "MOVIE"; with 0 and 5 it is "SERIES".
        if (movies == series)
            return std::nullopt;
        return summary.movieCount < 1 ? QStringLiteral("SERIES") : QStringLiteral("MOVIE");
    }
    return std::nullopt;
}

QList<LibrarySortEntry> librarySortEntries(bool withProfile)
{
    QList<LibrarySortEntry> entries = {
        {QStringLiteral("recent"), QStringLiteral("Date d'ajout")},
        {QStringLiteral("random"), QStringLiteral("Aléatoire")},
        {QStringLiteral("year"), QStringLiteral("Date de sortie")},
        {QStringLiteral("rating"), QStringLiteral("Note")},
        {QStringLiteral("runtime"), QStringLiteral("Durée")},
        {QStringLiteral("playCount"), QStringLiteral("Nombre de lectures")},
        {QStringLiteral("contentRating"), QStringLiteral("Classification parentale")},
    };
    if (withProfile)
        entries.append({QStringLiteral("lastWatched"), QStringLiteral("Date de lecture")});
    // The entry without a key is the sort by name and stays last, after the optional
    // "lastWatched".
    entries.append({std::nullopt, QStringLiteral("Nom")});
    return entries;
}

QString librarySortLabel(const std::optional<QString>& key)
{
    // Searches the full table, so "lastWatched" keeps its label even when no profile is selected
    // and the menu leaves it out.
    for (const LibrarySortEntry& entry : librarySortEntries(true)) {
        if (entry.key == key)
            return entry.label;
    }
    return QStringLiteral("Trier");
}

QString groupedTileId(const GroupedTile& tile)
{
    if (tile.item)
        return tile.item->id;
    // The prefix and the control character keep a collection's key apart from an item id that
    // equals its name.
    if (tile.collection)
        return QStringLiteral("collection\x1f") + tile.collection->name;
    return QString();
}

bool openItemPage(Navigation& navigation, const QString& id)
{
    QString segment;
    try {
        // Throws for an id that can't form a path segment; catching it here means nothing is
        // pushed.
        segment = http::pathSegment(id);
    } catch (const std::invalid_argument&) {
        qCWarning(lcUi) << "title without a usable id";
        return false;
    }
    navigation.push(QStringLiteral("/item/") + segment);
    return true;
}

LibraryBrowseState::LibraryBrowseState(QObject* parent)
    : ScreenState(parent)
    , items_([](const LibraryItem& item) { return item.id; })
    , tiles_(&groupedTileId)
    , cards_(this)
{ }

// Only stores and signals. The list isn't bound again, so the id must be set before started()
// calls rebind().
void LibraryBrowseState::setLibraryId(const QString& id)
{
    libraryId_ = id;
    emit inputsChanged();
}

void LibraryBrowseState::setName(const QString& name)
{
    name_ = name;
    emit inputsChanged();
}

QVariantList LibraryBrowseState::sortEntries() const
{
    QVariantList entries;
    for (const LibrarySortEntry& entry : librarySortEntries(hasProfile_)) {
        // A missing key travels as the marker kSortByName, which chooseSort() turns back into
        // none.
        entries.append(QVariantMap{
            {QStringLiteral("value"), entry.key.value_or(QString(kSortByName))},
            {QStringLiteral("label"), entry.label},
        });
    }
    return entries;
}

GetLibraryArgs LibraryBrowseState::query() const
{
    GetLibraryArgs args;
    args.genre = genre_;
    args.libraryId = libraryId_;
    args.sort = sort_;
    args.type = type_;
    return args;
}

GroupedMoviesQuery LibraryBrowseState::groupedQuery() const
{
    return {genre_, libraryId_, sort_};
}

void LibraryBrowseState::started()
{
    // The cards get their backend before rebind() can show a list and report it to them.
    cards_.setBackend(makeMediaCardBackend(*container()));
    watch(currentUserProvider,
        [this](const std::optional<DecodedToken>& user) { cards_.setAdmin(user && user->isAdmin()); });
    watch(selectedProfileProvider, [this](const std::optional<Profile>& profile) {
        const bool has = profile.has_value();
        // Only the presence of a profile matters to the sort menu, so a switch from one profile to
        // another sends no signal.
        if (has == hasProfile_)
            return;
        hasProfile_ = has;
        emit profileChanged();
    });
    watch(genresProvider, [this](const AsyncValue<QStringList>& value) {
        const QStringList next = value.hasData() && !value.hasError() ? value.data() : QStringList();
        if (next == genres_)
            return;
        genres_ = next;
        emit genresChanged();
    });
    watch(librarySummariesProvider, [this](const AsyncValue<QList<LibrarySummary>>& value) {
        // A failed load counts as no summaries, even if it still carries older data; the forced
        // type is then lifted and the chips return.
        applySummaries(value.hasData() && !value.hasError() ? std::optional(value.data()) : std::nullopt);
    });
    rebind();
}

void LibraryBrowseState::applySummaries(const std::optional<QList<LibrarySummary>>& summaries)
{
    const std::optional<QString> forced = singleKindType(summaries, libraryId_);
    if (forced != forced_) {
        forced_ = forced;
        emit summaryChanged();
    }
    // Lifting the forced type leaves type_ as it is; only a different forced type changes the
    // query.
    if (!forced_ || forced_ == type_)
        return;
    // After the frame that shows the current choice.
    QTimer::singleShot(0, this, [this] {
        // Tested again because new summaries or a choice by the user may have come in before the
        // timer fired. With this object as the timer's context, the call is dropped if the page is
        // destroyed first.
        if (forced_ && forced_ != type_) {
            type_ = forced_;
            emit queryChanged();
            rebind();
        }
    });
}

// Binds the list for the current query; call it after each change to type_, genre_ or sort_. The
// type "MOVIE" picks the grouped provider, whose query carries no type, and all others use the
// plain one.
void LibraryBrowseState::rebind()
{
    if (!container())
        return;
    if (grouped()) {
        const auto provider = groupedMoviesProvider(groupedQuery());
        auto show = [this, guard = QPointer<QObject>(this)](const AsyncValue<QList<GroupedTile>>& value) {
            if (!guard)
                return;
            tiles_.show(value);
            // The cards are told only of settled data; a value still loading may hold the list
            // from before.
            if (value.hasData() && !value.isLoading())
                cards_.listReloaded();
        };
        // The new subscription takes the place of the previous query's. The current value is then
        // read and shown by hand, so the grid needn't wait for the next change.
        listSubscription_ = container()->listen(provider, show);
        show(container()->read(provider));
    } else {
        const auto provider = libraryProvider(query());
        auto show = [this, guard = QPointer<QObject>(this)](const AsyncValue<QList<LibraryItem>>& value) {
            if (!guard)
                return;
            items_.show(value);
            if (value.hasData() && !value.isLoading())
                cards_.listReloaded();
        };
        listSubscription_ = container()->listen(provider, show);
        show(container()->read(provider));
    }
}

void LibraryBrowseState::chooseType(const QString& type)
{
    const std::optional<QString> next = type.isEmpty() ? std::nullopt : std::optional(type);
    if (next == type_)
        return;
    type_ = next;
    emit queryChanged();
    rebind();
}

void LibraryBrowseState::chooseGenre(const QString& value)
{
    // The marker "__all__" becomes none, so query() and groupedQuery() carry no genre.
    const std::optional<QString> next = value == kAllGenres ? std::nullopt : std::optional(value);
    if (next == genre_)
        return;
    genre_ = next;
    emit queryChanged();
    rebind();
}

void LibraryBrowseState::chooseSort(const QString& value)
{
    const std::optional<QString> next = value == kSortByName ? std::nullopt : std::optional(value);
    if (next == sort_)
        return;
    sort_ = next;
    emit queryChanged();
    rebind();
}

void LibraryBrowseState::openItem(const QString& id)
{
    openItemPage(navigation(), id);
}

void LibraryBrowseState::openCollection(const QStringList& movieIds)
{
    // first() must not be called on an empty list.
    if (movieIds.isEmpty())
        return;
    openItemPage(navigation(), movieIds.first());
}

} // namespace velmora
