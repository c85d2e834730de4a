// The library page's rules (one kind only, the sort menu, the query keys,
// opening titles) and the media card's actions against a fake backend.
#include "screens/catalog/library_browse_screen.h"
#include "screens/catalog/media_card.h"
#include "snack_bars.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

using namespace velmora;

namespace {

LibrarySummary summary(const QString& id, qint64 movies, qint64 series)
{
    LibrarySummary s;
    s.id = id;
    s.name = id;
    s.movieCount = movies;
    s.seriesCount = series;
    return s;
}

} // namespace

// A type is forced when just one of the two counts is above zero: 12 films and 0 series give
// MOVIE. Both zero, both above zero, an id not in the list and no list at all leave the choice
// open.
TEST(LibraryBrowseRules, SingleKindRule)
{
    const QList<LibrarySummary> list = {
        summary("films", 12, 0), summary("series", 0, 7), summary("empty", 0, 0), summary("mixed", 3, 4)};
    struct Case {
        std::optional<QList<LibrarySummary>> summaries;
        QString id;
        std::optional<QString> forced;
    };
    const Case cases[] = {
        {list, "films", QStringLiteral("MOVIE")},
        {list, "series", QStringLiteral("SERIES")},
        {list, "empty", std::nullopt},
        {list, "mixed", std::nullopt},
        {list, "unknown", std::nullopt},
        {std::nullopt, "films", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(singleKindType(c.summaries, c.id), c.forced) << c.id.toStdString();
}

TEST(LibraryBrowseRules, SortEntriesWithAndWithoutProfile)
{
    // "Nom" stays last; a profile adds "Date de lecture" just before it and changes nothing else.
    auto labels = [](bool profile) {
        QStringList out;
        for (const LibrarySortEntry& e : librarySortEntries(profile))
            out << e.label;
        return out;
    };
    const QStringList base = {"Date d'ajout", "Aléatoire", "Date de sortie", "Note", "Durée",
        "Nombre de lectures", "Classification parentale"};
    EXPECT_EQ(labels(false), base + QStringList{"Nom"});
    EXPECT_EQ(labels(true), (base + QStringList{"Date de lecture", "Nom"}));
    EXPECT_FALSE(librarySortEntries(true).last().key.has_value()); // "Nom" sends no sort
    EXPECT_EQ(librarySortLabel(QStringLiteral("recent")), "Date d'ajout");
    // No sort at all reads "Nom", while a key that matches no entry reads "Trier".
    EXPECT_EQ(librarySortLabel(std::nullopt), "Nom");
    EXPECT_EQ(librarySortLabel(QStringLiteral("bogus")), "Trier");
}

TEST(LibraryBrowseRules, QueryKeysFollowTheChoices)
{
    // A state that has been given just its library already asks for the recent sort, and that
    // default counts as an active sort.
    LibraryBrowseState state;
    state.setLibraryId(QStringLiteral("lib1"));
    GetLibraryArgs start;
    start.libraryId = QStringLiteral("lib1");
    start.sort = QStringLiteral("recent");
    EXPECT_EQ(state.query(), start);
    EXPECT_TRUE(state.sortActive());
    EXPECT_EQ(state.genreLabel(), "Genre");

    state.chooseType(QStringLiteral("SERIES"));
    state.chooseGenre(QStringLiteral("Drame"));
    // "__name__" is a menu value and not a sort key of the query: choosing it empties the sort, so
    // query() equals arguments whose sort was left unset. "__all__" below does the same for the
    // genre.
    state.chooseSort(QStringLiteral("__name__"));
    GetLibraryArgs chosen;
    chosen.libraryId = QStringLiteral("lib1");
    chosen.type = QStringLiteral("SERIES");
    chosen.genre = QStringLiteral("Drame");
    EXPECT_EQ(state.query(), chosen); // no sort, no actor, no query
    EXPECT_FALSE(state.sortActive());
    EXPECT_EQ(state.sortLabel(), "Nom");
    EXPECT_TRUE(state.genreActive());
    EXPECT_EQ(state.genreLabel(), "Drame");
    EXPECT_FALSE(state.grouped());

    state.chooseType(QStringLiteral("MOVIE"));
    state.chooseGenre(QStringLiteral("__all__"));
    state.chooseSort(QStringLiteral("year"));
    // Films with no genre chosen and sorted by year are grouped; the series with a genre and no
    // sort above were not. The grouped query carries the library id and the sort.
    EXPECT_TRUE(state.grouped());
    EXPECT_EQ(state.groupedQuery(),
        (GroupedMoviesQuery{std::nullopt, QStringLiteral("lib1"), QStringLiteral("year")}));
    EXPECT_FALSE(state.genreActive());
    EXPECT_EQ(state.genreLabel(), "Genre");
}

namespace {

// The card's backend: every call waits one turn of the event loop, then
// answers what the test set or throws.
class FakeBackend : public MediaCardBackend {
public:
    // Filled when a call starts, before its wait, so an action the controller refuses leaves no
    // trace here.
    QStringList calls;
    QStringList invalidations;
    bool fail = false;
    std::optional<QString> poster;
    RescanSummary rescan;
    std::optional<QString> path;
    bool clipboardWorks = true;
    QString clipboard;

    // The coroutines take their arguments by value: each can outlive the expression that started
    // it, and its frame has to own them across the wait.
    QCoro::Task<std::optional<QString>> refreshItemMetadata(QString id) override
    {
        co_await step("refresh " + id);
        co_return poster;
    }
    QCoro::Task<RescanSummary> rescanSeriesEpisodes(QString id) override
    {
        co_await step("rescan " + id);
        co_return rescan;
    }
    QCoro::Task<void> applyItemMatch(QString id, TmdbCandidate candidate) override
    {
        co_await step("match " + id + " " + QString::number(candidate.tmdbId));
    }
    QCoro::Task<void> setItemLocked(QString id, bool locked) override
    {
        co_await step("lock " + id + (locked ? " true" : " false"));
    }
    QCoro::Task<std::optional<QString>> getItemPath(QString id) override
    {
        co_await step("path " + id);
        co_return path;
    }
    QCoro::Task<void> deleteItem(QString id) override { co_await step("delete " + id); }
    bool copyText(const QString& text) override
    {
        if (clipboardWorks)
            clipboard = text;
        return clipboardWorks;
    }
    void invalidateLists(const QString& id, bool withDetail) override
    {
        // The id is noted only together with the detail, so a delete shows up as plain "lists".
        invalidations << (withDetail ? "lists+detail " + id : QStringLiteral("lists"));
    }

private:
    QCoro::Task<void> step(QString call)
    {
        calls << call;
        const bool failing = fail; // the backend may be gone after the wait
        // Even a zero sleep hands control back to the event loop, so the caller returns while the
        // action is still running and a test can look at the busy state in between. The throw
        // after it travels through the awaited task, as the failure of a real request would.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (failing)
            throw std::runtime_error("boom");
    }
};

// Unmatched and with an old poster, so an override of either stands out against the item's own
// value.
LibraryItem film(const QString& id = QStringLiteral("m1"))
{
    LibraryItem item;
    item.id = id;
    item.type = QStringLiteral("MOVIE");
    item.title = QStringLiteral("Le Film");
    item.posterUrl = QStringLiteral("https://img/old.jpg");
    item.matchStatus = QStringLiteral("UNMATCHED");
    return item;
}

LibraryItem series()
{
    LibraryItem item = film(QStringLiteral("s1"));
    item.type = QStringLiteral("SERIES");
    item.title = QStringLiteral("La Série");
    return item;
}

// The page state that owns the cards' actions.
class CardPage final : public ScreenState {
protected:
    void started() override { }
};

// Members are destroyed in reverse order, so the controller goes before the page it was given.
// toasts refers to the list inside bars and shows messages as they arrive.
struct CardFixture {
    test::SnackBars bars;
    CardPage page;
    MediaCardController controller{&page};
    // Borrowed: ownership moves to the controller in the constructor, so this pointer must not be
    // used once the controller has let the backend go.
    FakeBackend* backend = nullptr;
    const QStringList& toasts = bars.texts;
    CardFixture()
    {
        auto fake = std::make_unique<FakeBackend>();
        backend = fake.get();
        controller.setBackend(std::move(fake));
        bars.adopt(&controller);
    }
    // Turns the event loop until neither m1 nor s1 runs an action; false means the wait timed out.
    // Other ids are not watched, so a test that uses m2 has to wait for it separately.
    bool settle()
    {
        return QTest::qWaitFor([&] {
            for (const auto& s : {QStringLiteral("m1"), QStringLiteral("s1")}) {
                if (controller.stateOf(s).running)
                    return false;
            }
            return true;
        });
    }
};

} // namespace

TEST(MediaCardController, ActionsTable)
{
    TmdbCandidate candidate;
    candidate.tmdbId = 42;
    candidate.title = QStringLiteral("Vrai Titre");
    candidate.posterUrl = QStringLiteral("https://img/new.jpg");

    struct Case {
        const char* name;
        LibraryItem item;
        bool fail;
        std::function<void(MediaCardController&, const LibraryItem&)> run;
        // Compared right after the action starts, before the event loop turns. metadataSaved is
        // the one action in the table that leaves the card free.
        bool busyWhileRunning;
        // True only for a delete that worked: the card stays busy until the list is reloaded.
        bool busyAfter;
        // The three overrides and the invalidations are empty after a failure, so the card goes on
        // showing the item's own values.
        std::optional<QString> poster;
        std::optional<QString> match;
        std::optional<bool> lock;
        QStringList invalidations;
        QStringList toasts;
    };
    const auto refresh = [](MediaCardController& c, const LibraryItem& i) { c.refresh(i); };
    const auto match = [candidate](
                           MediaCardController& c, const LibraryItem& i) { c.applyMatch(i, candidate); };
    const auto lock = [](MediaCardController& c, const LibraryItem& i) { c.toggleLock(i); };
    const auto remove = [](MediaCardController& c, const LibraryItem& i) { c.deleteConfirmed(i); };
    const auto edited = [](MediaCardController& c, const LibraryItem& i) { c.metadataSaved(i); };
    // Refreshing a film marks it MATCHED; a series is rescanned instead, which sets no override
    // and reports the added episodes, the 2 set in the loop below. Applying a match takes the
    // candidate's poster and also locks the item. A lock invalidates nothing.
    const Case cases[] = {
        {"refresh film", film(), false, refresh, true, false, std::nullopt, QStringLiteral("MATCHED"),
            std::nullopt, {"lists+detail m1"},
            {"Actualisation de \"Le Film\" en cours…", "\"Le Film\" actualisé."}},
        {"refresh film fails", film(), true, refresh, true, false, std::nullopt, std::nullopt, std::nullopt,
            {}, {"Actualisation de \"Le Film\" en cours…", "Échec de l'actualisation."}},
        {"rescan series", series(), false, refresh, true, false, std::nullopt, std::nullopt, std::nullopt,
            {"lists+detail s1"},
            {"Actualisation de \"La Série\" en cours…", "\"La Série\" actualisé — 2 ajouté(s)."}},
        {"apply match", film(), false, match, true, false, QStringLiteral("https://img/new.jpg"),
            QStringLiteral("MATCHED"), true, {"lists+detail m1"},
            {"Application de \"Vrai Titre\"…", "\"Le Film\" mis à jour."}},
        {"apply match fails", film(), true, match, true, false, std::nullopt, std::nullopt, std::nullopt, {},
            {"Application de \"Vrai Titre\"…", "Échec de l'application."}},
        {"lock", film(), false, lock, true, false, std::nullopt, std::nullopt, true, {},
            {"\"Le Film\" verrouillé — ignoré par les prochains scans."}},
        {"lock fails", film(), true, lock, true, false, std::nullopt, std::nullopt, std::nullopt, {},
            {"Échec du verrouillage."}},
        // The editor's own save reloads the lists: once.
        {"edit saved", film(), false, edited, false, false, std::nullopt, std::nullopt, true, {},
            {"\"Le Film\" mis à jour."}},
        {"delete", film(), false, remove, true, true, std::nullopt, std::nullopt, std::nullopt, {"lists"},
            {"Suppression en cours…", "\"Le Film\" supprimé."}},
        {"delete fails", film(), true, remove, true, false, std::nullopt, std::nullopt, std::nullopt, {},
            {"Suppression en cours…", "Échec de la suppression."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture f;
        // Has to be set before the action runs, because the backend reads it when the call starts
        // and not after the wait.
        f.backend->fail = c.fail;
        f.backend->rescan.episodesAdded = 2;
        c.run(f.controller, c.item);
        EXPECT_EQ(f.controller.busy(c.item.id), c.busyWhileRunning);
        ASSERT_TRUE(f.settle());
        const auto state = f.controller.stateOf(c.item.id);
        EXPECT_EQ(state.busy, c.busyAfter);
        EXPECT_EQ(state.posterOverride, c.poster);
        EXPECT_EQ(state.matchStatusOverride, c.match);
        EXPECT_EQ(state.lockOverride, c.lock);
        EXPECT_EQ(f.backend->invalidations, c.invalidations);
        EXPECT_EQ(f.toasts, c.toasts);
    }
}

TEST(MediaCardController, RefreshWithoutPosterClearsTheOverrideAndMarksMatched)
{
    CardFixture f;
    const LibraryItem item = film();
    f.backend->poster = QStringLiteral("https://img/a.jpg");
    f.controller.refresh(item);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.controller.posterUrl(QVariant::fromValue(item)), "https://img/a.jpg");
    // The second refresh brings no poster: the override of the first is dropped and the item's own
    // old.jpg is shown again. The item still says UNMATCHED, yet needsReview is false, since the
    // MATCHED override goes first.
    f.backend->poster = std::nullopt;
    f.controller.refresh(item);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.controller.posterUrl(QVariant::fromValue(item)), "https://img/old.jpg");
    EXPECT_FALSE(f.controller.needsReview(QVariant::fromValue(item)));
}

TEST(MediaCardController, BusyBlocksASecondActionAndIsKeyedByItem)
{
    CardFixture f;
    // film() builds a new item at each call, so it is the id that ties these actions to one card.
    f.controller.toggleLock(film());
    f.controller.refresh(film()); // refused: the card is busy
    EXPECT_FALSE(f.controller.busy(QStringLiteral("other")));
    ASSERT_TRUE(f.settle());
    // A single call shows that the refused refresh was dropped and not queued for later.
    EXPECT_EQ(f.backend->calls, QStringList{"lock m1 true"});
    // The sheet opened again offers unlocking, from the override.
    EXPECT_EQ(f.controller.lockText(QVariant::fromValue(film())), "Déverrouiller les métadonnées");
    // Another item in the same place inherits nothing.
    const QVariant other = QVariant::fromValue(film(QStringLiteral("m2")));
    EXPECT_EQ(f.controller.lockText(other), "Verrouiller les métadonnées");
    EXPECT_TRUE(f.controller.needsReview(other));
}

// Each card acts on its own: another card's action runs beside it, and its
// end frees only its own card.
TEST(MediaCardController, AnotherCardActsWhileOneRuns)
{
    CardFixture f;
    f.controller.toggleLock(film());
    f.controller.refresh(film(QStringLiteral("m2")));
    f.controller.toggleLock(film()); // refused: that card is busy
    EXPECT_TRUE(f.controller.busy(QStringLiteral("m1")));
    EXPECT_TRUE(f.controller.busy(QStringLiteral("m2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.controller.stateOf(QStringLiteral("m2")).running; }));
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(f.controller.busy(QStringLiteral("m1")));
    EXPECT_FALSE(f.controller.busy(QStringLiteral("m2")));
    EXPECT_EQ(f.backend->calls, (QStringList{"lock m1 true", "refresh m2"}));
    // The lock reloads nothing; the refresh reloads the lists and its detail.
    EXPECT_EQ(f.backend->invalidations, QStringList{"lists+detail m2"});
}

TEST(MediaCardController, DeletedItemStillListedDropsItsOverlayOnReload)
{
    CardFixture f;
    // After a successful delete the item can still be in the list on screen, so its card stays
    // busy. A reload frees it only once the request has ended; if one that comes earlier did so,
    // the card could be used again while its item is being deleted.
    f.controller.deleteConfirmed(film());
    f.controller.listReloaded(); // a reload while the request runs keeps it busy
    EXPECT_TRUE(f.controller.busy(QStringLiteral("m1")));
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.controller.busy(QStringLiteral("m1")));
    f.controller.listReloaded();
    EXPECT_FALSE(f.controller.busy(QStringLiteral("m1")));
}

TEST(MediaCardController, CopyPath)
{
    struct Case {
        const char* name;
        std::optional<QString> path;
        bool fail;
        bool clipboardWorks;
        QString clipboard;
        QString toast;
    };
    const Case cases[] = {
        {"path", QStringLiteral("/nas/films/a.mkv"), false, true, "/nas/films/a.mkv", "Chemin copié."},
        {"no path", std::nullopt, false, true, "", "Aucun chemin disponible."},
        {"request fails", std::nullopt, true, true, "", "Impossible de récupérer le chemin."},
        {"clipboard fails", QStringLiteral("/nas/a.mkv"), false, false, "",
            "Impossible de récupérer le chemin."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture f;
        f.backend->path = c.path;
        f.backend->fail = c.fail;
        f.backend->clipboardWorks = c.clipboardWorks;
        f.controller.copyPath(film());
        EXPECT_FALSE(f.controller.busy(QStringLiteral("m1"))); // never busy
        // The card is not busy during a copy, so the message is what marks the end. A refused
        // clipboard gives the same message as a failed request, and both leave the clipboard
        // empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.toasts.isEmpty(); }));
        EXPECT_EQ(f.toasts, QStringList{c.toast});
        EXPECT_EQ(f.backend->clipboard, c.clipboard);
        EXPECT_TRUE(f.backend->invalidations.isEmpty());
    }
}

TEST(MediaCardController, AnswerAfterThePageClosedChangesNothing)
{
    test::SnackBars bars;
    auto page = std::make_unique<CardPage>();
    auto controller = std::make_unique<MediaCardController>(page.get());
    auto fake = std::make_unique<FakeBackend>();
    controller->setBackend(std::move(fake));
    bars.adopt(controller.get());
    controller->toggleLock(film());
    // The controller goes while the lock call is still waiting, and the page it was built on
    // follows, the same order as in CardFixture.
    controller.reset();
    page.reset();
    // Leaves time for the zero sleep to end, so an answer that still reached the snack bars would
    // be seen by the check below.
    QTest::qWait(20);
    EXPECT_TRUE(bars.texts.isEmpty());
}
