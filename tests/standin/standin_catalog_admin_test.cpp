// The stand-in answers every administration request of the real catalog
// client, and what an administrator changes is what viewers then see.

#include "standin_fixture.h"

#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

using Json = nlohmann::ordered_json;

class StandinAdminTest : public StandinTest { };

// The iterator points into the list passed in, so that list must stay alive and unchanged while it
// is used, and the result must be compared with the same list's end().
template <typename List, typename Pred>
auto find(const List& list, Pred pred)
{
    return std::find_if(list.begin(), list.end(), pred);
}

TEST_F(StandinAdminTest, LibrariesFoldersAndScans)
{
    auto client = admin();
    auto libraries = runTask(client->getLibraries());
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(libraries.size(), 4);
    EXPECT_EQ(libraries[0].folders.size(), 2);
    EXPECT_EQ(libraries[0].itemCount, 33); // with the unreleased and unmatched films

    runTask(client->createLibrary(QStringLiteral("Courts métrages"), {QStringLiteral("/srv/media/courts")}));
    // Caught by hand instead of through failureStatus because the message is checked as well as
    // the status. FAIL() leaves the test if the duplicate name is accepted.
    try {
        runTask(client->createLibrary(QStringLiteral("Films"), {QStringLiteral("/srv/x")}));
        FAIL() << "a second library named Films";
    } catch (const http::HttpException& error) {
        EXPECT_EQ(error.statusCode(), 409);
        EXPECT_EQ(errorText(error), QStringLiteral("Une médiathèque porte déjà ce nom."));
    }
    libraries = runTask(client->getLibraries());
    // The id is taken from a fresh listing, which relies on a new library being placed last. The
    // refused duplicate must not have been added, or back() would point to it.
    const QString created = libraries.back().id;
    runTask(client->renameLibrary(created, QStringLiteral("Courts")));
    runTask(client->addLibraryFolder(created, QStringLiteral("/mnt/nas/courts")));
    libraries = runTask(client->getLibraries());
    EXPECT_EQ(libraries.back().name, QStringLiteral("Courts"));
    // One folder from the creation and one added since.
    ASSERT_EQ(libraries.back().folders.size(), 2);
    // Folder ids are assigned by the server, so they are read from the listing made after the
    // folder was added.
    runTask(client->removeLibraryFolder(created, libraries.back().folders[0].id));
    runTask(client->deleteLibrary(created));
    // Back to the four libraries of the start, so the creation and the deletion cancel out.
    EXPECT_EQ(runTask(client->getLibraries()).size(), 4);

    const auto before = runTask(client->getScanStatus());
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->isRunning());
    runTask(client->startScan());
    // Read straight after the start, while the scan is still under way; the two refusals below
    // depend on that too.
    const auto running = runTask(client->getScanStatus());
    ASSERT_TRUE(running.has_value());
    EXPECT_TRUE(running->isRunning());
    // Only one scan may run at a time: a second full scan and the refresh of a single library are
    // both refused as conflicts.
    EXPECT_EQ(failureStatus(client->startScan()), 409);
    EXPECT_EQ(failureStatus(client->refreshLibrary(QStringLiteral("lib-films"))), 409);

    // The scan ends by itself after a few seconds, every file counted.
    std::optional<ScanStatus> status = running;
    // Bounds the polling. If the scan never ends, the loop stops after 30 seconds and the
    // "completed" check fails, instead of the test hanging.
    const QDeadlineTimer deadline(30'000);
    while (status && status->isRunning() && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        status = runTask(client->getScanStatus());
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->status, QStringLiteral("completed"));
    ASSERT_TRUE(status->totalFiles.has_value());
    EXPECT_EQ(status->filesScanned, *status->totalFiles);
    // Each scanned file ends up either matched or unmatched, so the two counts must add up to the
    // total.
    EXPECT_EQ(status->itemsMatched + status->itemsUnmatched, *status->totalFiles);
    runTask(client->refreshLibrary(QStringLiteral("lib-films"))); // idle again

    const CatalogStats stats = runTask(client->getStats());
    EXPECT_EQ(stats.movieCount, 40);
    EXPECT_EQ(stats.seriesCount, 6);
    const BatchProgress enriched = runTask(client->enrichCatalog());
    // The sum is checked, not its parts, so the test holds whatever number of items one batch
    // handles.
    EXPECT_EQ(enriched.processed + enriched.remaining, 6);
}

TEST_F(StandinAdminTest, ItemMetadataIsIdentifiedEditedAndLocked)
{
    auto client = admin();
    auto unmatched = runTask(client->getUnmatchedItems());
    ASSERT_EQ(unmatched.size(), 3);
    // Identifying looks up a candidate by its number; the item is changed by applyItemMatch below,
    // which takes that candidate.
    const TmdbCandidate candidate = runTask(client->identifyItemByTmdbId(QStringLiteral("f29"), 900201));
    EXPECT_EQ(candidate.title, QStringLiteral("Tournage au Bout du Monde"));
    EXPECT_EQ(candidate.year, QStringLiteral("2019"));
    EXPECT_EQ(failureStatus(client->identifyItemByTmdbId(QStringLiteral("f29"), 1)), 404);
    runTask(client->applyItemMatch(QStringLiteral("f29"), candidate));
    // One of the three unmatched items now has its match, leaving two.
    EXPECT_EQ(runTask(client->getUnmatchedItems()).size(), 2);
    EXPECT_EQ(runTask(client->getItem(QStringLiteral("f29"))).title, candidate.title);

    // A value that is present is sent even when empty, so QString() for the poster is an order to
    // clear it. std::nullopt, used in the next edit, leaves the field out.
    runTask(client->editItemMetadata(QStringLiteral("f04"), QStringList{QStringLiteral("Comédie")},
        QStringLiteral("Résumé."), QString(), QStringLiteral("Nuit Blanche"), 2019));
    ItemDetail edited = runTask(client->getItem(QStringLiteral("f04")));
    EXPECT_EQ(edited.title, QStringLiteral("Nuit Blanche"));
    EXPECT_EQ(edited.year, 2019);
    EXPECT_FALSE(edited.posterUrl.has_value()); // an empty address clears the poster
    runTask(client->editItemMetadata(
        QStringLiteral("f04"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Nuit Noire")));
    edited = runTask(client->getItem(QStringLiteral("f04")));
    EXPECT_EQ(edited.title, QStringLiteral("Nuit Noire"));
    EXPECT_EQ(edited.year, 2019); // fields not sent are kept
    EXPECT_EQ(edited.overview, QStringLiteral("Résumé."));

    EXPECT_TRUE(runTask(client->refreshItemMetadata(QStringLiteral("f01"))).has_value());
    // The same refresh succeeded just before, so the 409 below can only come from the lock.
    // Reading the item still works while it is locked.
    runTask(client->setItemLocked(QStringLiteral("f01"), true));
    EXPECT_TRUE(runTask(client->getItem(QStringLiteral("f01"))).isLocked);
    EXPECT_EQ(failureStatus(client->refreshItemMetadata(QStringLiteral("f01"))), 409);

    // A film's path is its file, whereas a series' path, checked next, is its folder.
    EXPECT_TRUE(runTask(client->getItemPath(QStringLiteral("f01")))->endsWith(QStringLiteral(".mkv")));
    EXPECT_EQ(runTask(client->getItemPath(QStringLiteral("s01"))),
        QStringLiteral("/srv/media/series/Brume sur Kerlaouen"));

    const RescanSummary rescan = runTask(client->rescanSeriesEpisodes(QStringLiteral("s01")));
    EXPECT_EQ(rescan.missingEpisodesCount, 2);
    // The label pads season and episode to two digits, so season 2, episode 5 gives S02E05,
    // followed by the title.
    EXPECT_EQ(rescan.missingEpisodes[0].label(), QStringLiteral("S02E05 · Le Cimetière des Bateaux"));

    // The episode is renamed by its own id, then read back inside its series as the first episode
    // of the first season.
    runTask(client->editEpisodeName(QStringLiteral("s01-s01e01"), QStringLiteral("Pilote")));
    EXPECT_EQ(runTask(client->getItem(QStringLiteral("s01"))).seasons[0].episodes[0].name,
        QStringLiteral("Pilote"));

    runTask(client->deleteItem(QStringLiteral("f19")));
    EXPECT_EQ(failureStatus(client->getItem(QStringLiteral("f19"))), 404);
}

TEST_F(StandinAdminTest, MissingEpisodesAreIgnoredAndRestored)
{
    auto client = admin();
    const auto page = runTask(client->getTrackedSeries());
    // Two series wait for a refresh; the batch at the end of the test handles one and leaves one.
    EXPECT_EQ(page.pendingRefresh, 2);
    const auto brume =
        find(page.series, [](const TrackedSeriesItem& s) { return s.id == QStringLiteral("s01"); });
    ASSERT_NE(brume, page.series.end());
    EXPECT_EQ(brume->missingEpisodesCount, 2);
    EXPECT_TRUE(brume->nextEpisodeAirDate.has_value());

    // Asks the server again on each call, because the count is worked out there. It returns the
    // number and not the iterator, which would point into a list that ends with the lambda.
    const auto missingOfBrume = [&] {
        const auto series = runTask(client->getTrackedSeries()).series;
        return find(series, [](const TrackedSeriesItem& s) {
            return s.id == QStringLiteral("s01");
        })->missingEpisodesCount;
    };
    runTask(client->ignoreMissingEpisode(QStringLiteral("s01"), 2, 5));
    EXPECT_EQ(missingOfBrume(), 1);
    const auto ignored = runTask(client->getIgnoredMissingEpisodes());
    ASSERT_EQ(ignored.size(), 2);
    runTask(client->unignoreMissingEpisode(QStringLiteral("s01"), 2, 5));
    EXPECT_EQ(missingOfBrume(), 2);

    // Both missing episodes belong to season 2, so ignoring the season takes the count from 2 to 0
    // at once.
    runTask(client->ignoreMissingSeason(QStringLiteral("s01"), 2));
    EXPECT_EQ(missingOfBrume(), 0);
    const auto seasons = runTask(client->getIgnoredMissingSeasons());
    ASSERT_EQ(seasons.size(), 2);
    EXPECT_EQ(seasons.back().label(), QStringLiteral("Saison 02"));
    // An ignored season still tells how many of its episodes are missing, although the series' own
    // count has dropped to 0.
    EXPECT_EQ(seasons.back().stillMissingCount, 2);
    runTask(client->unignoreMissingSeason(QStringLiteral("s01"), 2));
    EXPECT_EQ(missingOfBrume(), 2);

    const BatchProgress refresh = runTask(client->refreshTrackedSeries());
    EXPECT_EQ(refresh.processed, 1);
    EXPECT_EQ(refresh.remaining, 1);
}

TEST_F(StandinAdminTest, UpcomingReleasesAreScheduledAndHidden)
{
    auto client = admin();
    // The clock is handed over as a function, so the client can ask for the time itself.
    const auto state = runTask(client->getAdminUpcoming(&QDateTime::currentDateTime));
    ASSERT_EQ(state.items.size(), 5);
    EXPECT_FALSE(state.autoPublishNewMedia);
    const auto pending =
        find(state.items, [](const AdminUpcomingRelease& r) { return r.id == QStringLiteral("up-3"); });
    ASSERT_NE(pending, state.items.end());
    EXPECT_EQ(pending->status, QStringLiteral("PENDING"));
    // Pending means that the media is there but no date has been set: a path without an
    // availability date.
    EXPECT_FALSE(pending->availableAt.has_value());
    EXPECT_TRUE(pending->mediaPath.has_value());

    const QDateTime inAnHour = QDateTime::currentDateTime().addSecs(3600);
    runTask(client->updateUpcomingAction(QStringLiteral("up-3"), QStringLiteral("schedule"), inAnHour));
    auto viewerList = runTask(viewer()->getUpcoming());
    const auto scheduled =
        find(viewerList, [](const UpcomingRelease& r) { return r.id == QStringLiteral("up-3"); });
    ASSERT_NE(scheduled, viewerList.end());
    // Compared in whole seconds, so that milliseconds lost on the way to the server and back do
    // not matter.
    EXPECT_EQ(scheduled->availableAt.toSecsSinceEpoch(), inAnHour.toSecsSinceEpoch());

    runTask(client->updateUpcomingAction(QStringLiteral("up-3"), QStringLiteral("hide")));
    // Replaces the list that the scheduled iterator pointed into, so that iterator must not be
    // used from here on.
    viewerList = runTask(viewer()->getUpcoming());
    EXPECT_EQ(find(viewerList, [](const UpcomingRelease& r) { return r.id == QStringLiteral("up-3"); }),
        viewerList.end());

    runTask(client->setAutoPublishNewMedia(true));
    EXPECT_TRUE(runTask(client->getAdminUpcoming(&QDateTime::currentDateTime)).autoPublishNewMedia);
}

TEST_F(StandinAdminTest, ServicesStopAndRestart)
{
    auto client = admin();
    auto services = runTask(client->getSystemStatus());
    // The checks below rely on the order of this list: account-portal is at index 1 and
    // scan-worker at index 2.
    ASSERT_EQ(services.size(), 3);
    EXPECT_TRUE(services[0].isOnline());
    EXPECT_GT(services[0].uptimeMs, 0);
    EXPECT_FALSE(services[2].isOnline());

    runTask(client->runSystemAction(QStringLiteral("stop"), QStringLiteral("account-portal")));
    EXPECT_FALSE(runTask(client->getSystemStatus())[1].isOnline());
    runTask(client->runSystemAction(QStringLiteral("start"), QStringLiteral("scan-worker")));
    services = runTask(client->getSystemStatus());
    EXPECT_TRUE(services[2].isOnline());
    EXPECT_EQ(services[2].restarts, 6);
    // Takes no service name because it concerns the whole machine, and it brings back the portal
    // stopped above.
    runTask(client->runSystemAction(QStringLiteral("reboot-vps")));
    EXPECT_TRUE(runTask(client->getSystemStatus())[1].isOnline());
    EXPECT_EQ(
        failureStatus(client->runSystemAction(QStringLiteral("restart"), QStringLiteral("inconnu"))), 404);
}

TEST_F(StandinAdminTest, ChannelsCreatedSwitchedOnAndDeleted)
{
    auto client = admin();
    EXPECT_EQ(runTask(client->getAdminTvChannels()).size(), 7);
    runTask(client->createAdminTvChannel(Json{{"name", "Canal Test FR"}, {"number", nullptr},
        {"category", "Autres"}, {"sourceType", "HLS"}, {"sourceUrl", "https://127.0.0.1/live/test.m3u8"},
        {"logoUrl", ""}, {"epgId", ""}, {"rightsNote", "Flux de test."}}));
    auto channels = runTask(client->getAdminTvChannels());
    ASSERT_EQ(channels.size(), 8);
    // A copy, so the id stays usable after the channel has been deleted. It relies on a new
    // channel being placed last.
    const Json created = channels.back();
    EXPECT_EQ(created.at("isActive"), false); // a new channel starts switched off
    const QString id = QString::fromStdString(created.at("id").get<std::string>());
    // Looks for the channel in the guide as a viewer gets it, fetched anew on each call, and
    // compares the ids as JSON values.
    const auto guideHas = [&] {
        const auto guide = runTask(viewer()->getTvGuide());
        return std::any_of(
            guide.begin(), guide.end(), [&](const Json& c) { return c.at("id") == created.at("id"); });
    };
    EXPECT_FALSE(guideHas());
    // Only the changed field is sent. The guide gains the channel although its other fields are
    // not repeated.
    runTask(client->updateAdminTvChannel(id, Json{{"isActive", true}}));
    EXPECT_TRUE(guideHas());
    runTask(client->deleteAdminTvChannel(id));
    EXPECT_EQ(runTask(client->getAdminTvChannels()).size(), 7);

    // Streams need a rights note.
    EXPECT_EQ(failureStatus(client->createAdminTvChannel(Json{{"name", "Sans droits"}, {"sourceType", "DASH"},
                  {"sourceUrl", "https://127.0.0.1/x.mpd"}, {"rightsNote", ""}})),
        400);
}

TEST_F(StandinAdminTest, AnnouncementDraftsArePublishedAndArchived)
{
    auto client = admin();
    auto viewerClient = viewer();
    // The unread count is compared with this starting value, so the test does not depend on how
    // many announcements the viewer had.
    const qint64 unreadBefore = runTask(viewerClient->getAnnouncements()).unreadCount;
    runTask(client->createAnnouncement(QStringLiteral("Nouveau"), QStringLiteral("Texte."), true));
    auto list = runTask(client->getAdminAnnouncements());
    ASSERT_EQ(list.size(), 9);
    // Copied out of the list, which has the newest announcement first. Its id serves for the
    // publishing and archiving below.
    const VelmoraAnnouncement draft = list.front();
    EXPECT_EQ(draft.title, QStringLiteral("Nouveau"));
    EXPECT_FALSE(draft.publishedAt.has_value());
    // A draft must not reach viewers, so their unread count stays as it was.
    EXPECT_EQ(runTask(viewerClient->getAnnouncements()).unreadCount, unreadBefore);

    runTask(client->announcementAction(draft.id, QStringLiteral("publish")));
    const AnnouncementPage page = runTask(viewerClient->getAnnouncements());
    EXPECT_EQ(page.unreadCount, unreadBefore + 1);
    EXPECT_EQ(page.announcements.front().id, draft.id);
    runTask(client->announcementAction(draft.id, QStringLiteral("archive")));
    // Archiving withdraws an announcement from the unread count even though the viewer never
    // opened it.
    EXPECT_EQ(runTask(viewerClient->getAnnouncements()).unreadCount, unreadBefore);
    // For administrators it stays in the list, marked with its archiving date, instead of
    // disappearing.
    EXPECT_TRUE(runTask(client->getAdminAnnouncements()).front().archivedAt.has_value());
}

TEST_F(StandinAdminTest, NotificationsAreSentOncePerRequestIdAndReportsHandled)
{
    auto client = admin();
    const NotificationResult first = runTask(
        client->sendNotification(QStringLiteral("Nouveauté"), QStringLiteral("Station Orion est en ligne."),
            QStringLiteral("f15"), QStringLiteral("1765800000000000")));
    // At least one must have been sent, or comparing the two results would prove nothing: 0 equals
    // 0.
    EXPECT_GT(first.sent, 0);
    // Repeats the request with the same id, the last argument, as a client would after losing the
    // first answer. The result must carry the same figures.
    const NotificationResult again = runTask(
        client->sendNotification(QStringLiteral("Nouveauté"), QStringLiteral("Station Orion est en ligne."),
            QStringLiteral("f15"), QStringLiteral("1765800000000000")));
    EXPECT_EQ(again.sent, first.sent);
    EXPECT_EQ(again.failed, first.failed);

    auto reports = runTask(client->getReports());
    ASSERT_EQ(reports.size(), 3);
    runTask(client->deleteReport(reports[0].id));
    EXPECT_EQ(runTask(client->getReports()).size(), 2);
}

} // namespace
