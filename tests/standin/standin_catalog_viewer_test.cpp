// The stand-in answers every viewer request of the real catalog client with
// answers its records accept, and its state moves as the screens expect.

#include "standin_fixture.h"

#include "api/http/friendly_error.h"
#include "api/request_helpers.h"
#include "models/admin_models.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "utils/json_reader.h"
#include "utils/jwt.h"

#include <QDateTime>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class StandinViewerTest : public StandinTest { };

// Takes any container with begin() and end(). An empty list gives false, so an EXPECT_FALSE on it
// also passes when nothing came back; pair it with a positive check where that matters.
template <typename List, typename Pred>
bool any(const List& list, Pred pred)
{
    return std::any_of(list.begin(), list.end(), pred);
}

TEST_F(StandinViewerTest, SignsInBothAccountsWithTokensThatNameThem)
{
    const QString viewerToken = runTask(MediaCatalogClient::login(viewerEmail, viewerPassword));
    const QString adminToken = runTask(MediaCatalogClient::login(adminEmail, adminPassword));
    EXPECT_EQ(decodeJwt(viewerToken).email, viewerEmail);
    EXPECT_FALSE(decodeJwt(viewerToken).isAdmin());
    EXPECT_EQ(decodeJwt(adminToken).email, adminEmail);
    EXPECT_TRUE(decodeJwt(adminToken).isAdmin());

    try {
        runTask(MediaCatalogClient::login(viewerEmail, QStringLiteral("faux")));
        // Reached only if the login returns. FAIL() records the failure and leaves the test
        // instead of raising a MessageError, so the handler below can't hide it.
        FAIL() << "a wrong password signed in";
    } catch (const MessageError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Adresse e-mail ou mot de passe incorrect."));
    }
}

TEST_F(StandinViewerTest, ProfilesAnnounceTheAgePolicy)
{
    // The explicit nullopt replaces the fixture's default of pr-camille, so this client is created
    // with no profile chosen.
    auto client = viewer(std::nullopt);
    const auto profiles = runTask(client->getProfiles());
    // Read after getProfiles has finished, because the client learns of the policy from the
    // profiles answer.
    EXPECT_TRUE(client->agePolicySupported());
    // An ASSERT rather than an EXPECT: the fixed indexes 0 to 2 below would run past the end of a
    // shorter list.
    ASSERT_EQ(profiles.size(), 3);
    EXPECT_TRUE(profiles[0].isMaster);
    const Profile& leo = profiles[1];
    EXPECT_EQ(leo.name, QStringLiteral("Léo"));
    EXPECT_EQ(leo.restrictedLibraryIds, QStringList{QStringLiteral("lib-docs")});
    EXPECT_EQ(leo.maxContentAge, 10);
    EXPECT_FALSE(leo.allowUnratedContent);
    EXPECT_EQ(profiles[2].preferredAudioLanguage, QStringLiteral("fre"));
    EXPECT_EQ(runTask(client->getProfileLibraryOptions()).size(), 4);
}

TEST_F(StandinViewerTest, LibraryListingsFilterAndSortAsAsked)
{
    auto client = viewer();
    const auto summaries = runTask(client->getLibrarySummaries(QStringLiteral("pr-camille")));
    ASSERT_EQ(summaries.size(), 4);
    // The counts of the separate libraries must add up to the size of the unfiltered listing
    // fetched below, 46 in both cases. A title counted twice or left out of its library would
    // break the match.
    qint64 total = 0;
    for (const auto& s : summaries)
        total += s.itemCount;
    EXPECT_EQ(total, 46); // 40 films and 6 series out now

    const auto all = runTask(client->getLibrary({}));
    EXPECT_EQ(all.size(), 46);
    // These orders are checked for being accepted and for respecting the limit: with 46 titles to
    // draw from, a page of 12 has to come back full. Within this test, the order itself is checked
    // for "recent" alone, just below.
    for (const auto sort : {"recent", "random", "year", "rating", "runtime", "playCount", "contentRating",
             "lastWatched", "popular"}) {
        SCOPED_TRACE(sort);
        const auto sorted = runTask(client->getLibrary(
            {.profileId = QStringLiteral("pr-camille"), .sort = QString::fromLatin1(sort), .limit = 12}));
        EXPECT_EQ(sorted.size(), 12);
    }
    // With a limit of 1 the answer is the head of the sorted list, which shows that sorting comes
    // before the cut. Cutting first would return whichever title happens to be stored first.
    const auto recent = runTask(client->getLibrary({.sort = QStringLiteral("recent"), .limit = 1}));
    EXPECT_EQ(recent.front().id, QStringLiteral("f26")); // added 8 days ago

    EXPECT_EQ(runTask(client->getLibrary({.type = QStringLiteral("SERIES")})).size(), 6);
    const auto phares = runTask(client->getLibrary({.query = QStringLiteral("phare")}));
    EXPECT_EQ(phares.size(), 3);
    const auto animation = runTask(client->getLibrary({.genre = QStringLiteral("Animation")}));
    EXPECT_TRUE(any(animation, [](const LibraryItem& i) { return i.id == QStringLiteral("s04"); }));
    const auto filmography = runTask(client->getLibrary({.actor = QStringLiteral("Clémence Aubrac")}));
    // A lower bound, so further titles with this actor can be added to the catalog without
    // breaking the test.
    EXPECT_GE(filmography.size(), 3);

    const auto tiles = runTask(
        client->getLibraryGrouped(std::nullopt, QStringLiteral("lib-films"), QStringLiteral("pr-camille")));
    const auto saga = std::find_if(tiles.begin(), tiles.end(), [](const GroupedTile& t) {
        // A tile holds either a collection or a single item, so the collection is tested before
        // its name is read.
        return t.collection && t.collection->name == QStringLiteral("La Trilogie du Phare");
    });
    ASSERT_NE(saga, tiles.end());
    // The lists are compared element by element, so the films of the saga must also come in this
    // order.
    EXPECT_EQ(saga->collection->movieIds,
        (QStringList{QStringLiteral("f01"), QStringLiteral("f02"), QStringLiteral("f03")}));
    EXPECT_TRUE(any(tiles, [](const GroupedTile& t) { return t.item.has_value(); }));

    const auto genres = runTask(client->getGenres());
    EXPECT_TRUE(genres.contains(QStringLiteral("Familial")));
    EXPECT_TRUE(genres.contains(QStringLiteral("Animation")));
}

TEST_F(StandinViewerTest, EveryItemDetailReads)
{
    auto client = viewer();
    // Added up over all series and compared once after the loop. A missing episode therefore shows
    // as a wrong total, without naming the series it belongs to.
    int episodes = 0;
    for (const LibraryItem& item : runTask(client->getLibrary({}))) {
        SCOPED_TRACE(item.id.toStdString());
        const ItemDetail detail = runTask(client->getItem(item.id, QStringLiteral("pr-camille")));
        EXPECT_EQ(detail.id, item.id);
        // The record checks only that imdbId is a text: look at the answer itself.
        const auto answer =
            runTask(client->send(api::request("GET", QStringLiteral("/api/library/") + item.id)));
        // The id is optional: a title without one skips the pattern check instead of failing it.
        const auto imdbId = JsonDocument::parse(answer.body).object().optionalString("imdbId");
        if (imdbId) {
            // The pattern is anchored at both ends, so tt0123456 passes while an id with six or
            // eight digits fails.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^tt[0-9]{7}$")).match(*imdbId).hasMatch())
                << imdbId->toStdString();
        }
        if (detail.isSeries()) {
            EXPECT_FALSE(detail.seasons.isEmpty());
            for (const auto& season : detail.seasons)
                episodes += static_cast<int>(season.episodes.size());
        } else {
            // Guards the dereference on the next line. A film without a stream ends the whole test
            // here, before the episode total is compared.
            ASSERT_TRUE(detail.streamUrl.has_value());
            // The stream address comes back as a path without a host; a caller has to complete it
            // with absoluteUrl() before fetching it.
            EXPECT_TRUE(detail.streamUrl->startsWith(QStringLiteral("/media/films/")));
        }
    }
    EXPECT_EQ(episodes, 32); // the sixth episode of "Le Bureau des Étoiles" is not out yet

    const ItemDetail phare = runTask(client->getItem(QStringLiteral("f01"), QStringLiteral("pr-camille")));
    EXPECT_TRUE(phare.isFavorite);
    ASSERT_TRUE(phare.saga.has_value());
    // The saga has four films while the grouped tile that holds f01 lists three. The fourth entry
    // has no localId, so a screen must be ready for saga films it can't open from the catalog.
    ASSERT_EQ(phare.saga->movies.size(), 4);
    EXPECT_TRUE(phare.saga->movies[0].isCurrent);
    EXPECT_FALSE(phare.saga->movies[3].localId.has_value());
    EXPECT_FALSE(phare.cast.isEmpty());
    EXPECT_FALSE(phare.suggestions.isEmpty());

    const ItemDetail brume = runTask(client->getItem(QStringLiteral("s01"), QStringLiteral("pr-camille")));
    EXPECT_EQ(brume.seasons[0].episodes[0].code(), QStringLiteral("S01E01"));
    EXPECT_TRUE(brume.seasons[0].episodes[0].watched);
    // Indexes start at zero, so this is S02E02. The progress test below depends on it being
    // unwatched at the start: it plays this episode to the end and then expects the flag to be
    // set.
    EXPECT_FALSE(brume.seasons[1].episodes[1].watched);
}

TEST_F(StandinViewerTest, ProfileLimitsHideLibrariesAndRatings)
{
    auto client = viewer(QStringLiteral("pr-leo"));
    const auto summaries = runTask(client->getLibrarySummaries(QStringLiteral("pr-leo")));
    // lib-docs is the library that the profile test above finds in this profile's restricted list,
    // so it must be missing from the summaries.
    EXPECT_FALSE(any(summaries, [](const LibrarySummary& s) { return s.id == QStringLiteral("lib-docs"); }));
    const auto items = runTask(client->getLibrary({.profileId = QStringLiteral("pr-leo")}));
    // This title must be present, otherwise an empty listing would satisfy the two negative checks
    // that follow.
    EXPECT_TRUE(any(items, [](const LibraryItem& i) { return i.id == QStringLiteral("f31"); }));
    // The profile's limit is 10, and 16 is above it. The unrated title on the next line is dropped
    // by a separate rule, allowUnratedContent being false.
    EXPECT_FALSE(any(items, [](const LibraryItem& i) { return i.id == QStringLiteral("f07"); })); // -16
    EXPECT_FALSE(any(items, [](const LibraryItem& i) { return i.id == QStringLiteral("f21"); })); // unrated
    // The answer is 404, the same as for an id that doesn't exist, so asking for a title directly
    // doesn't get round the limit or reveal that the title is there.
    EXPECT_EQ(failureStatus(client->getItem(QStringLiteral("f07"), QStringLiteral("pr-leo"))), 404);
}

TEST_F(StandinViewerTest, FavoritesAreAddedAndRemoved)
{
    auto client = viewer();
    const QString camille = QStringLiteral("pr-camille");
    // The order of these two calls matters: favourites come back newest first, so the episode
    // added second is expected at index 0 and the film at index 1.
    runTask(client->addFavorite(camille, QStringLiteral("f04")));
    runTask(client->addEpisodeFavorite(camille, QStringLiteral("s01-s01e01")));
    auto favorites = runTask(client->getFavorites(camille));
    // At least two rather than exactly two, because the profile starts with favourites of its own,
    // f01 among them.
    ASSERT_GE(favorites.size(), 2);
    EXPECT_TRUE(favorites[0].isEpisode());
    EXPECT_EQ(favorites[0].episodeId, QStringLiteral("s01-s01e01"));
    EXPECT_EQ(favorites[0].episodeCode(), QStringLiteral("S01E01"));
    EXPECT_EQ(favorites[1].id, QStringLiteral("f04"));
    EXPECT_TRUE(runTask(client->getItem(QStringLiteral("f04"), camille)).isFavorite);

    runTask(client->removeFavorite(camille, QStringLiteral("f04")));
    runTask(client->removeEpisodeFavorite(camille, QStringLiteral("s01-s01e01")));
    favorites = runTask(client->getFavorites(camille));
    // Looks for the two removed entries instead of expecting an empty list, since the favourites
    // the profile started with remain.
    EXPECT_FALSE(any(favorites, [](const FavoriteEntry& f) {
        return f.id == QStringLiteral("f04") || f.episodeId == QStringLiteral("s01-s01e01");
    }));
    EXPECT_EQ(failureStatus(client->addFavorite(camille, QStringLiteral("inconnu"))), 404);
}

TEST_F(StandinViewerTest, ProgressReportsMoveContinueWatchingAndNextUp)
{
    auto client = viewer();
    const QString camille = QStringLiteral("pr-camille");
    // A film is reported without an episode id. Position 12 of 40 is 30 percent, which counts as
    // begun, and as the latest report it goes to the front of the row.
    runTask(client->reportProgress(camille, QStringLiteral("f04"), std::nullopt, 12, 40));
    auto resume = runTask(client->getContinueWatching(camille));
    ASSERT_FALSE(resume.isEmpty());
    EXPECT_EQ(resume[0].id, QStringLiteral("f04"));
    EXPECT_EQ(resume[0].positionSeconds, 12);
    EXPECT_EQ(resume[0].durationSeconds, 40);

    // Watched to the end, the film leaves the row.
    runTask(client->reportProgress(camille, QStringLiteral("f04"), std::nullopt, 40, 40));
    resume = runTask(client->getContinueWatching(camille));
    // The whole row is searched, not just its head, because a finished film that had merely moved
    // down would still be wrong.
    EXPECT_FALSE(any(resume, [](const ContinueWatchingItem& i) { return i.id == QStringLiteral("f04"); }));

    // Finishing an episode puts the next one in "À suivre".
    runTask(client->reportProgress(camille, QStringLiteral("s01"), QStringLiteral("s01-s02e02"), 36, 36));
    const auto next = runTask(client->getNextUp(camille));
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next[0].episodeId, QStringLiteral("s01-s02e03"));
    EXPECT_EQ(next[0].displayTitle(), QStringLiteral("Brume sur Kerlaouen — S02E03 · La Chapelle Noyée"));

    // The episode id comes first and the title id second. A film is removed by its title id with
    // no episode; further down, a series entry is removed by its episode id alone.
    runTask(client->removeFromContinueWatching(camille, std::nullopt, QStringLiteral("f05")));
    resume = runTask(client->getContinueWatching(camille));
    EXPECT_FALSE(any(resume, [](const ContinueWatchingItem& i) { return i.id == QStringLiteral("f05"); }));

    // Two episodes begun: removing the series' entry by its episode takes the
    // series out of the row, not back to the older episode.
    runTask(client->reportProgress(camille, QStringLiteral("s01"), QStringLiteral("s01-s02e03"), 10, 36));
    // The second report makes S02E04 the latest, so it represents the series at the head of the
    // row although S02E03 is also unfinished.
    runTask(client->reportProgress(camille, QStringLiteral("s01"), QStringLiteral("s01-s02e04"), 5, 36));
    resume = runTask(client->getContinueWatching(camille));
    ASSERT_FALSE(resume.isEmpty());
    EXPECT_EQ(resume[0].episodeId, QStringLiteral("s01-s02e04"));
    runTask(client->removeFromContinueWatching(camille, QStringLiteral("s01-s02e04")));
    resume = runTask(client->getContinueWatching(camille));
    // Compares the series id rather than the episode id, so an entry that fell back to S02E03
    // would be caught too.
    EXPECT_FALSE(any(resume, [](const ContinueWatchingItem& i) { return i.id == QStringLiteral("s01"); }));
    // What was watched to the end stays watched.
    EXPECT_TRUE(runTask(client->getItem(QStringLiteral("s01"), camille)).seasons[1].episodes[1].watched);
}

TEST_F(StandinViewerTest, ChaptersOfEpisodesOpenWithTheIntro)
{
    auto client = viewer();
    // One of the two ids is given and the other left empty: the episode id for an episode, the
    // title id for a film.
    const auto chapters = runTask(client->getPlaybackChapters(QStringLiteral("s01-s01e01"), std::nullopt));
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters[0].title, QStringLiteral("Intro"));
    EXPECT_EQ(chapters[0].startMs, 0);
    // Chapters meet without a gap: the second starts at the millisecond where the intro ends.
    EXPECT_EQ(chapters[1].startMs, chapters[0].endMs);
    EXPECT_EQ(runTask(client->getPlaybackChapters(std::nullopt, QStringLiteral("f01"))).size(), 4);
    // An unknown title gives an empty list and no error, unlike addFavorite, which answers 404 for
    // the same id. A player can thus treat "no chapters" and "unknown" alike.
    EXPECT_TRUE(runTask(client->getPlaybackChapters(std::nullopt, QStringLiteral("inconnu"))).isEmpty());
}

TEST_F(StandinViewerTest, GuideHoldsChannelsWithProgrammesAroundNow)
{
    auto client = viewer();
    const auto channels = runTask(client->getTvGuide());
    ASSERT_EQ(channels.size(), 6); // the seventh is switched off
    const auto now = QDateTime::currentDateTimeUtc();
    std::set<std::string> types;
    for (const auto& channel : channels) {
        SCOPED_TRACE(channel.at("name").get<std::string>());
        // The channels are raw JSON here, not records. at() throws when a key is missing, so an
        // absent field fails the test as surely as one of the wrong type.
        for (const char* key : {"name", "category", "logoUrl", "sourceUrl", "sourceType"})
            EXPECT_TRUE(channel.at(key).is_string()) << key;
        types.insert(channel.at("sourceType").get<std::string>());
        bool onAir = false;
        for (const auto& programme : channel.at("programs")) {
            const auto starts =
                parseIsoDateTime(programme.at("startsAt").get<std::string>(), DateZone::ToLocal);
            const auto ends = parseIsoDateTime(programme.at("endsAt").get<std::string>(), DateZone::ToLocal);
            ASSERT_TRUE(starts && ends);
            EXPECT_TRUE(programme.at("title").is_string());
            // The end is exclusive: when one programme ends at 20:00 and the next starts at 20:00,
            // just the second is on air at that moment. The times are local and now is UTC, but
            // QDateTime compares the instants themselves.
            onAir = onAir || (*starts <= now && now < *ends);
        }
        EXPECT_TRUE(onAir);
    }
    // The set folds the six channels into their distinct source types, so this requires all three
    // kinds to be present and no fourth.
    EXPECT_EQ(types, (std::set<std::string>{"HLS", "OFFICIAL", "DASH"}));
    const auto& first = channels.front();
    EXPECT_EQ(first.at("sourceUrl").get<std::string>(),
        standin.catalogUrl().toStdString() + "/media/live/velmora-info/index.m3u8");
}

TEST_F(StandinViewerTest, UpcomingReleaseComesOutWithinAMinute)
{
    auto client = viewer();
    const auto upcoming = runTask(client->getUpcoming());
    ASSERT_EQ(upcoming.size(), 3);
    const UpcomingRelease& first = upcoming.front();
    EXPECT_EQ(first.sourceMediaItemId, QStringLiteral("f41"));
    const auto now = QDateTime::currentDateTime();
    // The release must still lie ahead at this point, because the 404 below holds only until it
    // comes out.
    EXPECT_GT(first.availableAt, now);
    // One minute, as the test name says, with a second of slack.
    EXPECT_LE(first.availableAt, now.addSecs(61));

    // Not in the catalog yet, but its release page may preview it.
    EXPECT_EQ(failureStatus(client->getItem(QStringLiteral("f41"))), 404);
    // The preview needs two ids, that of the title and that of the release announcing it.
    const ItemDetail preview = runTask(client->getUpcomingPreview(QStringLiteral("f41"), first.id));
    EXPECT_EQ(preview.title, QStringLiteral("L’Heure Bleue"));

    // Published at once by an administrator: it is the newest title.
    runTask(admin()->updateUpcomingAction(first.id, QStringLiteral("publish-now")));
    EXPECT_EQ(runTask(client->getItem(QStringLiteral("f41"))).id, QStringLiteral("f41"));
    const auto recent = runTask(client->getLibrary({.sort = QStringLiteral("recent"), .limit = 1}));
    // The same query returns f26 in the listing test, so publishing must have given f41 a newer
    // date.
    EXPECT_EQ(recent.front().id, QStringLiteral("f41"));
    EXPECT_EQ(runTask(client->getUpcoming()).size(), 2);
}

TEST_F(StandinViewerTest, AnnouncementsComeInPagesAndAreMarkedRead)
{
    auto client = viewer();
    // Six announcements come in pages of five and one. The first answer carries the offset for the
    // second request, and the missing offset in the second marks the end.
    const AnnouncementPage first = runTask(client->getAnnouncements());
    ASSERT_EQ(first.announcements.size(), 5);
    ASSERT_TRUE(first.nextOffset.has_value());
    const AnnouncementPage second = runTask(client->getAnnouncements(*first.nextOffset));
    EXPECT_EQ(second.announcements.size(), 1);
    EXPECT_FALSE(second.nextOffset.has_value());
    EXPECT_EQ(first.unreadCount, 4);
    EXPECT_TRUE(any(first.announcements, [](const VelmoraAnnouncement& a) { return a.important; }));

    const auto unread = std::find_if(first.announcements.begin(), first.announcements.end(),
        [](const VelmoraAnnouncement& a) { return !a.read; });
    ASSERT_NE(unread, first.announcements.end());
    runTask(client->readAnnouncement(unread->id));
    // The page is fetched again because the first one is a snapshot: its count of 4 stays as it
    // was, while the new answer has 4 - 1 = 3.
    EXPECT_EQ(runTask(client->getAnnouncements()).unreadCount, 3);
}

TEST_F(StandinViewerTest, TrailersAndProblemReports)
{
    auto client = viewer();
    EXPECT_EQ(runTask(client->getTrailerUrl(QStringLiteral("f01"))),
        QStringLiteral("https://www.youtube.com/watch?v=VelmoraT001"));
    // A title without a trailer gives an empty optional, not an exception.
    EXPECT_FALSE(runTask(client->getTrailerUrl(QStringLiteral("f09"))).has_value());

    runTask(client->reportItem(QStringLiteral("f12"), QStringLiteral("pr-camille"),
        QStringLiteral("AUDIO_ISSUE"), QStringLiteral("Pas de son.")));
    const auto reports = runTask(admin()->getReports());
    ASSERT_FALSE(reports.isEmpty());
    // The report just filed is expected at the head of the administrator's list. The viewer sent a
    // profile id and a reason code; here they come back as a profile name and a readable label.
    EXPECT_EQ(reports[0].mediaItemId, QStringLiteral("f12"));
    EXPECT_EQ(reports[0].profileName, QStringLiteral("Camille"));
    EXPECT_EQ(reports[0].reasonLabel(), QStringLiteral("Problème de son"));
}

TEST_F(StandinViewerTest, ProfilesAreCreatedEditedAndDeletedUpToFive)
{
    auto client = viewer(std::nullopt);
    // The list is dropped, but the call matters: it leaves the client knowing that the age policy
    // is supported before profiles with age limits are created.
    runTask(client->getProfiles());
    const Profile created = runTask(client->createProfile(
        QStringLiteral("Inès"), QStringLiteral("star"), false, 12, {QStringLiteral("lib-docs")}, true));
    EXPECT_EQ(created.maxContentAge, 12);
    EXPECT_EQ(created.restrictedLibraryIds, QStringList{QStringLiteral("lib-docs")});
    runTask(
        client->createProfile(QStringLiteral("Tom"), QStringLiteral("bolt"), true, std::nullopt, {}, false));
    // Three profiles existed and two were added, which makes five, so the sixth is refused with
    // 400.
    EXPECT_EQ(failureStatus(client->createProfile(
                  QStringLiteral("Sixième"), QStringLiteral("moon"), true, std::nullopt, {}, false)),
        400);

    // An empty optional alone can't tell "leave this as it is" from "clear it", so the update
    // flags say which fields are meant. Here the age limit is cleared because updateAgePolicy is
    // set, and the empty list lifts the library restriction.
    runTask(client->updateProfile(created.id,
        {.name = QStringLiteral("Inès B."),
            .restrictedLibraryIds = QStringList{},
            .maxContentAge = std::nullopt,
            .allowUnratedContent = true,
            .updateAgePolicy = true,
            .preferredSubtitleLanguage = QStringLiteral("eng"),
            .updatePreferredSubtitleLanguage = true}));
    auto profiles = runTask(client->getProfiles());
    const auto edited =
        std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == created.id; });
    ASSERT_NE(edited, profiles.end());
    EXPECT_EQ(edited->name, QStringLiteral("Inès B."));
    EXPECT_TRUE(edited->restrictedLibraryIds.isEmpty());
    EXPECT_FALSE(edited->maxContentAge.has_value());
    EXPECT_EQ(edited->preferredSubtitleLanguage, QStringLiteral("eng"));

    runTask(client->deleteProfile(created.id));
    // Five profiles less the deleted one leaves four.
    EXPECT_EQ(runTask(client->getProfiles()).size(), 4);
    // This profile exists and belongs to the account, yet may not be deleted, hence 400 rather
    // than the 404 on the next line.
    EXPECT_EQ(failureStatus(client->deleteProfile(QStringLiteral("pr-camille"))), 400);
    EXPECT_EQ(failureStatus(client->deleteProfile(QStringLiteral("pr-admin"))), 404); // another account's
}

TEST_F(StandinViewerTest, ExpiredSessionsAnswer401AndCallTheHookOnce)
{
    auto expired = catalogWithToken(QStringLiteral("expired"));
    EXPECT_EQ(failureStatus(expired->getProfiles()), 401);
    EXPECT_EQ(catalogUnauthorized, 1);

    // The stand-in's control route ends every session issued so far.
    auto client = viewer();
    // Shows that the session works before it is ended, so the 401 below can be put down to the
    // control route.
    EXPECT_EQ(runTask(client->getProfiles()).size(), 3);
    EXPECT_EQ(
        fetch(standin.catalogUrl() + QStringLiteral("/standin/expire-sessions"), {}, std::nullopt, "POST")
            .status,
        200);
    EXPECT_EQ(failureStatus(client->getProfiles()), 401);
    // Clients made by the fixture share one counter, so this second client's 401 takes it from 1
    // to 2.
    EXPECT_EQ(catalogUnauthorized, 2);
    EXPECT_EQ(runTask(viewer()->getProfiles()).size(), 3); // a new sign-in works

    // A viewer is refused the administration requests without ending the session.
    EXPECT_EQ(failureStatus(viewer()->getLibraries()), 403);
    EXPECT_EQ(catalogUnauthorized, 2);
    // A client with no token at all. It gets an empty hook of its own, so its 401 isn't added to
    // the fixture's counter.
    EXPECT_EQ(failureStatus(MediaCatalogClient::create(
                  std::nullopt, [] {}, std::nullopt)
                                ->getGenres()),
        401);
}

} // namespace
