/*
 * Feeds the home page from the catalog providers and carries the page's actions back to
 * navigation. started() connects the providers to list models; a changed count leads to
 * updateRows(), which works out the visible rows and then settles the hero and the first-focus
 * flag. The page names a card by row key and index, and rowModel() turns that key back into a
 * model for focus and activation alike. Search runs beside this with its own models, subscription
 * and phase, and never touches the rows. Listeners read the container, so it has to exist before
 * they are set up.
 */
#include "screens/home/home_screen.h"

#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"
#include "utils/start_detached.h"
#include "widgets/focus/key_activation.h"
#include "widgets/focus/tv_grid_navigation.h"

#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <stdexcept>
#include <utility>

namespace velmora {

namespace {

// The identity by which models of library items match old and new records.
QString libraryItemId(const LibraryItem& item)
{
    return item.id;
}

// The rest after the last step of a held arrow before the hero follows the
// focus, as the title's shadow waits for the title.
constexpr int kHeroRestMs = 150;

const QString kRowContinue = QStringLiteral("continue");
const QString kRowNextUp = QStringLiteral("nextUp");
const QString kRowUpcoming = QStringLiteral("upcoming");
const QString kRowRecent = QStringLiteral("recent");
const QString kRowRecommended = QStringLiteral("recommended");
const QString kRowTop = QStringLiteral("top");
// Only a prefix: the shown keys carry the genre's index, as in "genre1", and rowModel() cuts the
// number off again.
const QString kRowGenre = QStringLiteral("genre");

// A genre row gets the bare prefix here, since the enum value does not say which genre it is;
// updateRows() adds the index.
QString rowKey(HomeRow row)
{
    switch (row) {
    case HomeRow::ContinueWatching:
        return kRowContinue;
    case HomeRow::NextUp:
        return kRowNextUp;
    case HomeRow::Upcoming:
        return kRowUpcoming;
    case HomeRow::Recent:
        return kRowRecent;
    case HomeRow::Recommended:
        return kRowRecommended;
    case HomeRow::Top:
        return kRowTop;
    case HomeRow::Genre:
        break;
    }
    return kRowGenre;
}

} // namespace

// A next-up record's key joins the entry and episode ids, so the following episode of the same
// series counts as a new record. The second expiry callback goes through a zero timer: schedule()
// is called from inside the upcoming provider's listener, and the refresh must invalidate that
// provider only after the listener has returned.
HomeState::HomeState(QObject* parent)
    : ScreenState(parent)
    , continueWatching_([](const ContinueWatchingItem& item) { return item.id; })
    , nextUp_([](const NextUpItem& item) { return item.id + QLatin1Char('/') + item.episodeId; })
    , upcoming_([](const UpcomingRelease& release) { return release.id; })
    , recent_(libraryItemId)
    , recommended_(libraryItemId)
    , top_(libraryItemId)
    , searchFilms_(libraryItemId)
    , searchSeries_(libraryItemId)
    , expiry_([this] { refreshUpcoming(); },
          [this] { QTimer::singleShot(0, this, [this] { refreshUpcoming(); }); })
{
    heroRest_.setSingleShot(true);
    // Starting a running timer restarts it, so each further step of a held arrow pushes the hero
    // back by the full interval.
    heroRest_.setInterval(kHeroRestMs);
    // The exchange empties restingHero_ before the hero is set, so one rest applies a hero at most
    // once.
    connect(&heroRest_, &QTimer::timeout, this, [this] {
        if (const std::optional<HomeHero> hero = std::exchange(restingHero_, std::nullopt))
            setHero(*hero);
    });
    for (auto& row : genreRows_) {
        // The array holds plain pointers; the parent given here owns the models and deletes them.
        // After this loop no slot is null, so the other methods use them unchecked.
        row = new ListModelOf<LibraryItem>(libraryItemId, this);
        connect(row, &RecordListModel::countChanged, this, &HomeState::updateRows);
    }
    // The models are different template instances, so the casts to their common base are what lets
    // one braced list hold them all.
    for (RecordListModel* model :
        {static_cast<RecordListModel*>(&continueWatching_), static_cast<RecordListModel*>(&nextUp_),
            static_cast<RecordListModel*>(&upcoming_), static_cast<RecordListModel*>(&recent_),
            static_cast<RecordListModel*>(&recommended_), static_cast<RecordListModel*>(&top_)})
        connect(model, &RecordListModel::countChanged, this, &HomeState::updateRows);
    // The rows that may hold the first card; the personal ones, answered,
    // let a row below them take it.
    for (RecordListModel* model :
        {static_cast<RecordListModel*>(&continueWatching_), static_cast<RecordListModel*>(&nextUp_)})
        connect(model, &RecordListModel::statusChanged, this, &HomeState::updateRows);
    // Whether the recent row is loading is no input to the row choice, only to the first-focus
    // flag, so the smaller update is enough.
    connect(&recent_, &RecordListModel::statusChanged, this, &HomeState::updateFirstFocusPending);
}

HomeState::~HomeState()
{
    // The subscriptions first: a late value must not reach a half-destroyed state.
    for (auto& subscription : genreSubscriptions_)
        subscription.reset();
    searchSubscription_.reset();
    // expiry_ is declared after this subscription and is therefore destroyed before it; without
    // the reset, a late list could call schedule() on a dead object.
    upcomingSubscription_.reset();
}

RecordListModel* HomeState::genreItems(int index)
{
    // Valid indexes are 0 to 2, whether or not that many genres are known; an unused slot returns
    // an empty model rather than null.
    if (index < 0 || index >= int(genreRows_.size()))
        return nullptr;
    return genreRows_[std::size_t(index)];
}

void HomeState::started()
{
    bind(continueWatching_, continueWatchingProvider);
    bind(nextUp_, nextUpProvider);
    bind(upcoming_, upcomingReleasesProvider);
    bind(recent_, tvRecentItemsProvider);
    // Name and id are compared separately: a renamed profile updates the label but keeps its
    // recommendations.
    watch(selectedProfileProvider, [this](const std::optional<Profile>& profile) {
        const QString name = profile ? profile->name : QString();
        if (name != profileName_) {
            profileName_ = name;
            emit profileNameChanged();
        }
        // The recommendations belong to one profile: another one starts empty.
        const std::optional<QString> id = profile ? std::optional(profile->id) : std::nullopt;
        if (id != recommendedProfile_) {
            recommendedProfile_ = id;
            recommended_.setRecords({});
        }
    });
    // Loading and error values are ignored, so the last recommendations stay up through a reload
    // or a failure. The top row below does the opposite and empties.
    watch(tvRecommendedItemsProvider, [this](const AsyncValue<QList<LibraryItem>>& value) {
        if (value.kind() == AsyncValue<QList<LibraryItem>>::Kind::Data)
            recommended_.setRecords(value.data());
    });
    watch(tvTopItemsProvider, [this](const AsyncValue<QList<LibraryItem>>& value) {
        const bool shown = value.kind() == AsyncValue<QList<LibraryItem>>::Kind::Data;
        // Set before the records, because setRecords() can change the count and so run
        // updateRows(), which reads this flag.
        topShown_ = shown;
        top_.setRecords(shown ? value.data().mid(0, 5) : QList<LibraryItem>{});
        // Needed although a count change already triggers it: five titles replaced by five others
        // keep the count, yet the hero may have to move.
        updateRows();
    });
    // hasData() also accepts a value that carries data beside an error, so the genre rows are not
    // torn down while names are still at hand. The cut to three matches the size of genreRows_,
    // which updateRows() relies on when it indexes by name.
    watch(genresProvider, [this](const AsyncValue<QStringList>& value) {
        showGenres(value.hasData() ? value.data().mid(0, 3) : QStringList{});
    });
    watch(searchQueryProvider, [this](const QString& text) { showSearch(text); });
    // Every list the upcoming releases deliver as data; not the one already there.
    upcomingSubscription_ = container()->listen(
        upcomingReleasesProvider, [this](const AsyncValue<QList<UpcomingRelease>>& value) {
            if (value.kind() == AsyncValue<QList<UpcomingRelease>>::Kind::Data)
                expiry_.schedule(value.data());
        });
    // Covers the case where no model changed its count, so that rows and first-focus flag still
    // reflect the current loading states.
    updateRows();
}

void HomeState::showGenres(const QStringList& names)
{
    // The same names keep their subscriptions and records; otherwise every refresh of the genre
    // list would empty and refill the rows.
    if (names == genreNames_)
        return;
    genreNames_ = names;
    for (std::size_t i = 0; i < genreRows_.size(); ++i) {
        // The old genre's subscription goes first, so none of its values can land in a slot that
        // now belongs to another genre.
        genreSubscriptions_[i].reset();
        genreShown_[i] = false;
        // With one name left, slots 1 and 2 end here: unsubscribed, hidden and empty.
        if (int(i) >= names.size()) {
            genreRows_[i]->setRecords({});
            continue;
        }
        auto apply = [this, i](const AsyncValue<QList<LibraryItem>>& value) {
            const bool shown = value.kind() == AsyncValue<QList<LibraryItem>>::Kind::Data;
            // Set before the records for the same reason as topShown_: a count change runs
            // updateRows() at once.
            genreShown_[i] = shown;
            genreRows_[i]->setRecords(shown ? value.data() : QList<LibraryItem>{});
            updateRows();
        };
        const auto provider = tvGenreItemsProvider(names.at(int(i)));
        // listen() reports later values only, so the present one is read and applied by hand. The
        // slot index is captured by value, as the loop variable is gone when later values arrive.
        genreSubscriptions_[i] = container()->listen(provider, apply);
        apply(container()->read(provider));
    }
    updateRows();
}

// The single place where row keys are decided: counts and loading flags go into homeRowsShown(),
// and its answer is turned into the strings the page uses. It may run several times during one
// provider update, so it must stay cheap to repeat and signal only real changes.
void HomeState::updateRows()
{
    HomeRowInputs inputs;
    inputs.continueWatching = continueWatching_.count();
    inputs.nextUp = nextUp_.count();
    inputs.upcoming = upcoming_.count();
    inputs.recent = recent_.count();
    inputs.recommended = recommended_.count();
    inputs.top = topShown_ ? top_.count() : 0;
    // A genre without data adds 0 instead of being skipped, which keeps positions in this list
    // equal to slot numbers.
    for (int i = 0; i < genreNames_.size(); ++i)
        inputs.genres << (genreShown_[std::size_t(i)] ? genreRows_[std::size_t(i)]->count() : 0);
    inputs.continueWatchingAwaited = continueWatching_.loading();
    inputs.nextUpAwaited = nextUp_.loading();
    const HomeRowsShown shown = homeRowsShown(inputs);
    QStringList keys;
    // Counts the genre rows met so far, as genreIndexes has one entry for each. Rows Recent,
    // Genre, Genre with indexes 0 and 2 give "recent", "genre0", "genre2".
    int genre = 0;
    for (HomeRow row : shown.rows) {
        if (row == HomeRow::Genre)
            keys << kRowGenre + QString::number(shown.genreIndexes.at(genre++));
        else
            keys << rowKey(row);
    }
    const QString first = shown.firstContent ? rowKey(*shown.firstContent) : QString();
    // Unchanged keys send no signal, so a routine refresh does not make the page rebuild its rows.
    if (keys != rows_ || first != firstContentRow_) {
        rows_ = keys;
        firstContentRow_ = first;
        emit rowsChanged();
    }
    // Both calls come after the assignments above: the first walks rows_, the second reads
    // firstContentRow_.
    keepHeroOnPage();
    updateFirstFocusPending();
}

void HomeState::updateFirstFocusPending()
{
    const bool loading = continueWatching_.loading() || nextUp_.loading() || recent_.loading();
    // Nothing loading and "recent" as first row gives true until the focus is given; nothing
    // loading and no row gives false, as there is no card to wait for. Once initialFocusGiven_ is
    // set it stays set, so the flag cannot come back.
    const bool pending = !initialFocusGiven_ && (loading || !firstContentRow_.isEmpty());
    if (pending == firstFocusPending_)
        return;
    firstFocusPending_ = pending;
    emit firstFocusPendingChanged();
}

QVariantMap HomeState::layout(double width, double height) const
{
    const QSizeF page(width, height);
    const QRectF hero = homeHeroImageBox(page);
    return {
        {QStringLiteral("compact"), homeCompact(page)},
        {QStringLiteral("railCompact"), homeRailCompact(page)},
        {QStringLiteral("heroX"), hero.x()},
        {QStringLiteral("heroY"), hero.y()},
        {QStringLiteral("heroWidth"), hero.width()},
        {QStringLiteral("heroHeight"), hero.height()},
    };
}

QString HomeState::thumbUrl(const QVariant& url) const
{
    // A null or undefined value from the page becomes an empty address.
    return url.isValid() && !url.isNull() ? tvThumbUrl(url.toString()) : QString();
}

double HomeState::progress(qint64 positionSeconds, const QVariant& durationSeconds) const
{
    // toLongLong() would turn a missing duration into 0; the empty optional keeps "unknown" apart
    // from a real number.
    const std::optional<qint64> duration = durationSeconds.isValid() && !durationSeconds.isNull()
        ? std::optional<qint64>(durationSeconds.toLongLong())
        : std::nullopt;
    return homeContinueProgress(positionSeconds, duration);
}

int HomeState::columns(double width) const
{
    return tvGridColumnCount(width);
}

// Null for an unknown key, so callers check the result before using it.
RecordListModel* HomeState::rowModel(const QString& row)
{
    if (row == kRowContinue)
        return &continueWatching_;
    if (row == kRowNextUp)
        return &nextUp_;
    if (row == kRowUpcoming)
        return &upcoming_;
    if (row == kRowRecent)
        return &recent_;
    if (row == kRowRecommended)
        return &recommended_;
    if (row == kRowTop)
        return &top_;
    // For "genre2" the part after the prefix is "2", which selects slot 2; a number out of range
    // comes back as null from genreItems().
    if (row.startsWith(kRowGenre))
        return genreItems(row.mid(kRowGenre.size()).toInt());
    return nullptr;
}

void HomeState::setHero(const HomeHero& hero)
{
    // The same title from another row keeps the hero as it is.
    if (hero_ && hero_->id == hero.id)
        return;
    hero_ = hero;
    emit heroChanged();
}

// The hero a card of `row` sets; none for an upcoming release's card.
std::optional<HomeHero> HomeState::heroAt(const QString& row, int index)
{
    RecordListModel* model = rowModel(row);
    if (!model || index < 0 || index >= model->count() || row == kRowUpcoming)
        return std::nullopt;
    if (row == kRowContinue)
        return homeHeroOf(continueWatching_.at(index));
    if (row == kRowNextUp)
        return homeHeroOf(nextUp_.at(index));
    // Only the recent, recommended, top and genre rows get here, and their records are all
    // LibraryItem, as this conversion requires. A new row of another type needs its own branch
    // above.
    return homeHeroOf(model->recordAt(index).value<LibraryItem>());
}

void HomeState::cardFocused(const QString& row, int index)
{
    // An upcoming card has no hero, so focusing one leaves both the current hero and a waiting one
    // untouched.
    const std::optional<HomeHero> hero = heroAt(row, index);
    if (!hero)
        return;
    // Along a held arrow the hero's title, details and picture would change
    // at every step, faster than they can be read, each a new layout and a
    // decode: the hero waits until the focus rests.
    if (KeyHoldTracker::instance().repeating()) {
        restingHero_ = hero;
        heroRest_.start();
        return;
    }
    // A title still waiting from a held arrow must be dropped: if B waits and a single press moves
    // on to C, B would otherwise replace C when the timer fires.
    heroRest_.stop();
    restingHero_.reset();
    setHero(*hero);
}

// A hero whose title left every row (watched to its end, gone in a refresh)
// gives way to the first title the rows show: the hero never names what the
// page no longer holds.
void HomeState::keepHeroOnPage()
{
    // Before any card was focused there is no hero to replace, and this method does not pick a
    // first one.
    if (!hero_)
        return;
    std::optional<HomeHero> first;
    for (const QString& row : std::as_const(rows_)) {
        const RecordListModel* model = rowModel(row);
        for (int i = 0; model && i < model->count(); ++i) {
            const std::optional<HomeHero> hero = heroAt(row, i);
            // Leaves the whole row, since an upcoming row yields no hero for any of its cards.
            if (!hero)
                break;
            // Matching is by id across all rows, so a title that left one row but still shows in
            // another keeps the hero.
            if (hero->id == hero_->id)
                return;
            if (!first)
                first = hero;
        }
    }
    if (first)
        setHero(*first);
}

// The index comes from the page and may be older than the model, hence the range check before any
// record is read.
void HomeState::activate(const QString& row, int index)
{
    RecordListModel* model = rowModel(row);
    if (!model || index < 0 || index >= model->count())
        return;
    if (row == kRowContinue) {
        openItem(continueWatching_.at(index).id);
    } else if (row == kRowNextUp) {
        playNextUp(nextUp_.at(index));
    } else if (row == kRowUpcoming) {
        const UpcomingRelease release = upcoming_.at(index);
        // A release without a source media item does not open, so pressing its card does nothing.
        if (!release.sourceMediaItemId)
            return;
        // pathSegment() throws on an id it cannot put into a route; caught here, the press ends in
        // a log line instead of an exception leaving an invokable method.
        try {
            navigation().push(
                QStringLiteral("/upcoming/") + http::pathSegment(release.id), QVariant::fromValue(release));
        } catch (const std::invalid_argument&) {
            qCWarning(lcUi) << "upcoming release without a usable id";
        }
    } else {
        openItem(model->recordAt(index).value<LibraryItem>().id);
    }
}

void HomeState::openItem(const QString& id)
{
    try {
        navigation().push(QStringLiteral("/item/") + http::pathSegment(id));
    } catch (const std::invalid_argument&) {
        qCWarning(lcUi) << "item without a usable id";
    }
}

void HomeState::playNextUp(const NextUpItem& entry)
{
    // A second press while an episode is being looked up is ignored, not queued.
    if (playNext_.busy() || !container())
        return;
    // Profile and client are read before the request starts, so a profile switch during the wait
    // does not alter it. The task copies them and the entry, because the row's record can be
    // replaced meanwhile.
    const auto profile = container()->read(selectedProfileProvider);
    const std::optional<QString> profileId = profile ? std::optional(profile->id) : std::nullopt;
    const auto client = container()->read(clientProvider);
    // The player opens only over this page: once another page was opened
    // meanwhile, the answer is dropped.
    playNext_.run(
        [client, entry, profileId]() -> QCoro::Task<std::optional<PlayerRouteArgs>> {
            try {
                const ItemDetail detail = co_await client->getItem(entry.id, profileId);
                // Ends without a value when the seasons lack the episode; a failed request does
                // the same through the catch below.
                co_return homeNextUpPlayback(detail, entry);
            } catch (const std::exception& error) {
                qCWarning(lcUi) << "next episode not started:" << error.what();
            }
            co_return std::nullopt;
        },
        {.shown = [this, id = entry.id](const std::optional<PlayerRouteArgs>& playback) {
            // Either way of having no playback leads to the item's own page, so the press still
            // goes somewhere.
            if (playback)
                navigation().push(QStringLiteral("/player"), QVariant::fromValue(*playback));
            else
                openItem(id);
        }});
}

bool HomeState::takeInitialFocus()
{
    if (initialFocusTaken_)
        return false;
    // Claims the first focus without ending the pending state; that ends with initialFocusGiven(),
    // so the page keeps holding the focus in between.
    initialFocusTaken_ = true;
    return true;
}

void HomeState::initialFocusGiven()
{
    initialFocusGiven_ = true;
    updateFirstFocusPending();
}

// An unknown section name does nothing.
void HomeState::openSection(const QString& section)
{
    if (section == QLatin1String("home"))
        emit firstContentFocusRequested();
    else if (section == QLatin1String("favorites"))
        navigation().push(QStringLiteral("/favorites"));
    else if (section == QLatin1String("liveTv"))
        navigation().push(QStringLiteral("/live-tv"));
    else if (section == QLatin1String("libraries"))
        navigation().push(QStringLiteral("/tv/libraries"));
    else if (section == QLatin1String("requests"))
        navigation().push(QStringLiteral("/content-request"));
}

void HomeState::refreshUpcoming()
{
    if (!container())
        return;
    // Both lists are reloaded together, since a title that has just come out can leave the first
    // and turn up in the second.
    container()->invalidate(upcomingReleasesProvider);
    container()->invalidate(tvRecentItemsProvider);
}

void HomeState::setSearchText(const QString& text)
{
    // The text is not stored here: it returns through the watch on the same provider, and
    // showSearch() then updates the results.
    if (container())
        container()->set(searchQueryProvider, text);
}

void HomeState::clearSearch()
{
    setSearchText(QString());
}

void HomeState::showSearch(const QString& text)
{
    searchText_ = text;
    // Dropped before anything else, so an answer to the previous text cannot fill the results of
    // the new one.
    searchSubscription_.reset();
    if (!homeSearchLongEnough(text)) {
        searchFilms_.setRecords({});
        searchSeries_.setRecords({});
        searchPhase_ = QStringLiteral("short");
        emit searchChanged();
        return;
    }
    GetLibraryArgs key;
    key.query = text;
    const auto provider = libraryProvider(key);
    searchSubscription_ = container()->listen(
        provider, [this](const AsyncValue<QList<LibraryItem>>& value) { showSearchValue(value); });
    // Shows a result that is already there at once, or the loading phase; the subscription brings
    // only what follows.
    showSearchValue(container()->read(provider));
}

void HomeState::showSearchValue(const AsyncValue<QList<LibraryItem>>& value)
{
    QString phase;
    if (value.hasData()) {
        // A refresh keeps the last result on screen until the new one arrives.
        const HomeSearchSplit split = homeSearchSplit(value.data());
        searchFilms_.setRecords(split.films);
        searchSeries_.setRecords(split.series);
        // Data together with an error means a refresh failed: the phase says so while the earlier
        // results stay in the models.
        phase = value.hasError()
            ? QStringLiteral("failed")
            : (split.films.isEmpty() && split.series.isEmpty() ? QStringLiteral("empty")
                                                               : QStringLiteral("results"));
    } else {
        searchFilms_.setRecords({});
        searchSeries_.setRecords({});
        phase = value.hasError() ? QStringLiteral("failed") : QStringLiteral("loading");
    }
    if (phase != searchPhase_) {
        searchPhase_ = phase;
    }
    // Sent even when the phase is unchanged, because searchText shares this signal: typing on from
    // "abc" to "abcd" may stay in "loading" but still changes the text.
    emit searchChanged();
}

void HomeState::openSearchResult(const QString& section, int index)
{
    // Any section other than "series" is looked up among the films.
    ListModelOf<LibraryItem>& model = section == QLatin1String("series") ? searchSeries_ : searchFilms_;
    if (index < 0 || index >= model.count())
        return;
    // Copied before the signal, since closing the layer empties this model and the index would
    // then point at nothing.
    const QString id = model.at(index).id;
    emit searchCloseRequested();
    openItem(id);
}

} // namespace velmora
