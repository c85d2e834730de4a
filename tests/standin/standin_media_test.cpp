// The stand-in over HTTPS with the made certificate, its streams with Range
// answers, and the media the set-up made.

#include "standin_fixture.h"

#include "models/account_models.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"

#include <QProcess>
#include <QRegularExpression>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class StandinHttpsTest : public StandinTest {
protected:
    StandinHttpsTest()
        : StandinTest(StandinProcess::Scheme::https)
    { }
};

// Keeps the default plain HTTP, so the tests can call fetch without a TLS configuration.
class StandinMediaTest : public StandinTest { };

TEST_F(StandinHttpsTest, TrustedOnlyWithTheMadeCa)
{
    ASSERT_TRUE(standin.catalogUrl().startsWith(QStringLiteral("https://127.0.0.1:")));
    const QString health = standin.catalogUrl() + QStringLiteral("/standin/health");
    EXPECT_EQ(fetch(health, {}, trustingStandinCa()).status, 200);
    QString byName = health;
    // The same server is reached by name as well as by address, so the certificate has to be valid
    // for both.
    byName.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    EXPECT_EQ(fetch(byName, {}, trustingStandinCa()).status, 200);
    // Same address as the first fetch, but the default configuration doesn't include the made CA.
    // The handshake fails before any HTTP status exists, so the network error is checked instead.
    EXPECT_EQ(fetch(health, {}, QSslConfiguration::defaultConfiguration()).error,
        QNetworkReply::SslHandshakeFailedError);

    // The clients trust it through the development CA setting.
    EXPECT_EQ(runTask(viewer()->getProfiles()).size(), 3);
    EXPECT_EQ(runTask(portal(viewerEmail, viewerPassword).getAccount()).email, viewerEmail);
}

TEST_F(StandinHttpsTest, StreamsAnswerRangeRequests)
{
    auto client = viewer();
    const ItemDetail film = runTask(client->getItem(QStringLiteral("f01")));
    // The record holds a bare path; absoluteUrl adds the host and the token that the stream route
    // asks for.
    const QString stream = client->absoluteUrl(*film.streamUrl);
    EXPECT_TRUE(stream.contains(QStringLiteral("token=")));

    const Fetched part = fetch(stream, {{"Range", "bytes=100-199"}}, trustingStandinCa());
    EXPECT_EQ(part.status, 206);
    // Both ends of a byte range are included: 199 - 100 + 1 = 100 bytes.
    EXPECT_EQ(part.body.size(), 100);
    const auto range = QRegularExpression(QStringLiteral("^bytes 100-199/(\\d+)$"))
                           .match(QString::fromLatin1(part.header("Content-Range")));
    ASSERT_TRUE(range.hasMatch()) << part.header("Content-Range").toStdString();
    // The number after the slash is the length of the whole file, which the next request needs to
    // ask for its end.
    const qint64 size = range.captured(1).toLongLong();
    EXPECT_GT(size, 10'000);
    // A range with no end runs to the last byte. For a file of 50000 bytes this asks for 49990-,
    // that is bytes 49990 to 49999, ten in all.
    const Fetched tail =
        fetch(stream, {{"Range", "bytes=" + QByteArray::number(size - 10) + "-"}}, trustingStandinCa());
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body.size(), 10);
    EXPECT_EQ(tail.header("Content-Type"), "video/x-matroska");

    // Without the token in its query, a stream is refused.
    EXPECT_EQ(fetch(standin.catalogUrl() + *film.streamUrl, {}, trustingStandinCa()).status, 401);
}

TEST_F(StandinMediaTest, LiveStreamsPicturesTrailerAndManifest)
{
    auto client = viewer();
    const auto guide = runTask(client->getTvGuide());
    const QString live = QString::fromStdString(guide.front().at("sourceUrl").get<std::string>());
    const Fetched playlist = fetch(live);
    ASSERT_EQ(playlist.status, 200);
    EXPECT_TRUE(playlist.body.startsWith("#EXTM3U"));
    // The multiline option lets ^ and $ match at each line of the playlist. Without it the pattern
    // would have to match the whole text.
    const auto segment =
        QRegularExpression(QStringLiteral("^(seg\\d+\\.ts)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(playlist.body));
    ASSERT_TRUE(segment.hasMatch());
    // The playlist names its segments relative to itself, so the segment's address is the
    // playlist's with the last part replaced.
    QString segmentUrl = live;
    segmentUrl.replace(QStringLiteral("index.m3u8"), segment.captured(1));
    // Bytes 0 to 187 are 188 bytes, the length of one MPEG transport stream packet.
    EXPECT_EQ(fetch(segmentUrl, {{"Range", "bytes=0-187"}}).status, 206);

    const ItemDetail phare = runTask(client->getItem(QStringLiteral("f01")));
    const ItemDetail brume = runTask(client->getItem(QStringLiteral("s01")));
    // The pictures are fetched as the records give them, without absoluteUrl, so their addresses
    // must already be complete and need no token added.
    for (const QString& picture : {*phare.posterUrl, *phare.backdropUrl, *phare.cast[0].profileUrl,
             *brume.seasons[0].posterUrl, *brume.seasons[0].episodes[0].stillUrl}) {
        SCOPED_TRACE(picture.toStdString());
        const Fetched image = fetch(picture);
        EXPECT_EQ(image.status, 200);
        EXPECT_EQ(image.header("Content-Type"), "image/jpeg");
    }

    const Fetched page = fetch(standin.catalogUrl() + QStringLiteral("/trailer-player?v=VelmoraT001"));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("/media/trailers/trailer.webm"));
    // The eleven-character id above gets a page; this one of five characters is refused with 400.
    EXPECT_EQ(fetch(standin.catalogUrl() + QStringLiteral("/trailer-player?v=court")).status, 400);
    // Ten bytes are enough to show that the clip exists and that ranges work, without loading all
    // of it.
    EXPECT_EQ(
        fetch(standin.catalogUrl() + QStringLiteral("/media/trailers/trailer.webm"), {{"Range", "bytes=0-9"}})
            .status,
        206);

    const Fetched manifest = fetch(standin.catalogUrl() + QStringLiteral("/downloads/windows/version.json"));
    ASSERT_EQ(manifest.status, 200);
    const auto json = nlohmann::json::parse(manifest.body.toStdString());
    EXPECT_EQ(json.at("build"), 122);
    EXPECT_EQ(json.at("version"), "1.3.87");
    EXPECT_EQ(json.at("mandatory"), false);
}

// ffprobe's view of a made clip.
nlohmann::json probe(const QString& file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
            QStringLiteral("-show_chapters"), QStringLiteral("-of"), QStringLiteral("json"), file});
    // A missing ffprobe, a run of more than 30 seconds and an error exit all end in a null value,
    // which the caller's is_object() check turns into a test failure.
    if (!ffprobe.waitForFinished(30'000) || ffprobe.exitCode() != 0)
        return {};
    return nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString());
}

TEST_F(StandinMediaTest, ClipsCarryTwoLanguagesOfAudioAndSubtitlesAndTheServedChapters)
{
    auto client = viewer();
    // Each entry pairs a file on disk with the title it is served for. One of the two ids is set,
    // in the order getPlaybackChapters takes them.
    const struct {
        QString file;
        std::optional<QString> episodeId;
        std::optional<QString> itemId;
    } clips[] = {
        {QStringLiteral("/media/episodes/episode-a.mkv"), QStringLiteral("s01-s01e01"), std::nullopt},
        {QStringLiteral("/media/films/film-a.mkv"), std::nullopt, QStringLiteral("f01")},
    };
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip.file.toStdString());
        // The file is read straight from the media folder, so this compares what is in the clip
        // with what the catalog says about it.
        const auto info = probe(StandinProcess::mediaDir() + clip.file);
        ASSERT_TRUE(info.is_object());
        // Languages are gathered per stream type in the order of the streams, so the comparisons
        // below also require French before English.
        std::map<std::string, std::vector<std::string>> languages;
        for (const auto& stream : info.at("streams"))
            languages[stream.at("codec_type").get<std::string>()].push_back(
                stream.at("tags").value("language", ""));
        // operator[] creates an empty list for a type the clip lacks, so a missing stream fails
        // the comparison instead of throwing.
        EXPECT_EQ(languages["video"].size(), 1u);
        EXPECT_EQ(languages["audio"], (std::vector<std::string>{"fre", "eng"}));
        EXPECT_EQ(languages["subtitle"], (std::vector<std::string>{"fre", "eng"}));

        const auto served = runTask(client->getPlaybackChapters(clip.episodeId, clip.itemId));
        const auto& chapters = info.at("chapters");
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(chapters.size(), static_cast<std::size_t>(served.size()));
        for (qsizetype i = 0; i < served.size(); ++i) {
            EXPECT_EQ(QString::fromStdString(chapters[i].at("tags").at("title").get<std::string>()),
                served[i].title);
            // ffprobe gives the start as text in seconds: "5.000000" becomes 5.0 and then 5000 ms.
            // The tolerance of 50 ms leaves room for small differences in the clip's own timing.
            const double start = std::stod(chapters[i].at("start_time").get<std::string>());
            EXPECT_NEAR(start * 1000.0, static_cast<double>(served[i].startMs), 50.0);
        }
    }
    EXPECT_EQ(runTask(client->getPlaybackChapters(QStringLiteral("s02-s01e03"), std::nullopt))[0].title,
        QStringLiteral("Intro"));
}

} // namespace
