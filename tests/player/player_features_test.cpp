// The player's rules that need neither engine nor clock, and the session's
// features on a scripted engine and a fake clock: the close before the first
// frame, the busy ring, the display kept awake, the end a session leaves to
// the episodes.
#include "player/player_features.h"
#include "player/player_rules.h"
#include "player_fixture.h"

#include "platform/display_awake.h"
#include "platform/video_engine_mpv.h"
#include "screens/livetv/live_hls_player.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <cmath>
#include <deque>
#include <limits>

#include <mpv/client.h>

#include <gtest/gtest.h>

using namespace velmora;
using platform::EngineTrack;
using player::Chapter;
using test::FakeVideoEngine;
using test::PlayerFeatures;
using test::PlayerPartsAlone;
using test::Reply;

namespace {

// An array of maps as libmpv hands its lists over, built field by field;
// everything the tree points to lives in this object.
class MpvMaps {
public:
    // mpv_node_list holds bare pointers to its values and keys, so both are stored here first.
    // Each call adds one map with its fields in the order given.
    void add(std::vector<std::pair<const char*, mpv_node>> fields)
    {
        values_.emplace_back();
        keys_.emplace_back();
        for (const auto& [key, value] : fields) {
            keys_.back().push_back(const_cast<char*>(key));
            values_.back().push_back(value);
        }
        // The addresses are taken once the loop is over: while the inner vectors still grow,
        // push_back may move their contents and leave data() pointing at freed memory.
        maps_.push_back({int(values_.back().size()), values_.back().data(), keys_.back().data()});
        mpv_node map{};
        map.format = MPV_FORMAT_NODE_MAP;
        map.u.list = &maps_.back();
        // entries_ is a plain vector and may move as it grows, so its address is not taken before
        // tree().
        entries_.push_back(map);
    }
    // Call it after the last add(): a later one may move entries_ and leave the array with an old
    // address and count. The result refers into this object and must not outlive it. The keys
    // pointer is null because an array has none.
    const mpv_node& tree()
    {
        array_ = {int(entries_.size()), entries_.data(), nullptr};
        root_.format = MPV_FORMAT_NODE_ARRAY;
        root_.u.list = &array_;
        return root_;
    }

private:
    // Deques, because adding at the end of one never moves the elements already there; with
    // vectors, the pointers kept in maps_ and entries_ would break at the next add(). A copy of
    // this object would still point into the one it was copied from.
    std::deque<std::vector<mpv_node>> values_;
    std::deque<std::vector<char*>> keys_;
    std::deque<mpv_node_list> maps_;
    std::vector<mpv_node> entries_;
    mpv_node_list array_{};
    mpv_node root_{};
};

// ---- rules ----

TEST(PlayerFeatureRules, IntroWindow)
{
    const QList<Chapter> introEpisode{{"Intro", 0}, {"Episode", 95'000}};
    struct Case {
        const char* name;
        QList<Chapter> chapters;
        qint64 position;
        bool episode;
        std::optional<qint64> target;
    };
    // With the next chapter at 95 s the target is offered up to 92,999 ms and no longer at 93,000,
    // two seconds before that chapter. An intro of 360 s still counts and one of 361 s does not.
    // Titles match without regard to case or outer blanks, and "Opening" may be followed by a
    // blank and more words, but "Intro:" and "Opening-theme" are refused. Chapters are taken by
    // start time, not by list order. In the lowest-start case, 46,500 minus the minimum does not
    // fit 64 bits, so a plain subtraction there would be undefined.
    const Case cases[] = {
        {"start of the intro", introEpisode, 0, true, 95'000},
        {"just under 93 s", introEpisode, 92'999, true, 95'000},
        {"at 93 s", introEpisode, 93'000, true, std::nullopt},
        {"a film has none", introEpisode, 10'000, false, std::nullopt},
        {"one chapter", {{"Intro", 0}}, 10'000, true, std::nullopt},
        {"360 s intro", {{"Intro", 0}, {"Episode", 360'000}}, 10'000, true, 360'000},
        {"361 s intro", {{"Intro", 0}, {"Episode", 361'000}}, 10'000, true, std::nullopt},
        {"OP", {{"OP", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"Opening credits", {{"Opening credits", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"blanks and case", {{"  iNTRO ", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"Intro:", {{"Intro:", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"Ouverture", {{"Ouverture", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"Opening-theme", {{"Opening-theme", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"unsorted list", {{"A", 60'000}, {"Intro", 0}}, 1000, true, 60'000},
        {"before a late intro", {{"Cold open", 0}, {"Intro", 30'000}, {"A", 90'000}}, 10'000, true,
            std::nullopt},
        // The server's starts may be any whole number: no difference overflows.
        {"intro at the lowest start", {{"Intro", std::numeric_limits<qint64>::min()}, {"A", 46'500}}, 1000,
            true, std::nullopt},
        {"next at the highest start", {{"Intro", 0}, {"A", std::numeric_limits<qint64>::max()}}, 1000, true,
            std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::introTargetAt(c.chapters, c.position, c.episode), c.target) << c.name;
}

TEST(PlayerFeatureRules, EngineChapterText)
{
    // No text, an empty text and an empty array all mean a file without chapters, not an error.
    EXPECT_TRUE(player::parseEngineChapters(std::nullopt).isEmpty());
    EXPECT_TRUE(player::parseEngineChapters(QString()).isEmpty());
    EXPECT_TRUE(player::parseEngineChapters(QStringLiteral("[]")).isEmpty());
    const auto list = player::parseEngineChapters(
        QStringLiteral(R"([{"time":12.3456,"title":"Début"},{"title":"  "},{"time":3}])"));
    // 12.3456 s is 12,345.6 ms and rounds to 12,346. A blank or missing title becomes "Chapitre"
    // and a missing time becomes 0. The entries keep the order of the text: nothing is sorted
    // here, so the second chapter starts before the first.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (Chapter{"Début", 12'346}));
    EXPECT_EQ(list[1], (Chapter{"Chapitre", 0}));
    EXPECT_EQ(list[2], (Chapter{"Chapitre", 3000}));
    // A text of the wrong shape throws: cut short, an object instead of an array, an entry that is
    // no object, a time that is no number. A number that is merely out of range is handled
    // differently, as the next test shows.
    for (const char* bad : {"{", "{}", "[1]", R"([{"time":"x"}])"})
        EXPECT_THROW(player::parseEngineChapters(QString::fromUtf8(bad)), std::runtime_error) << bad;
}

TEST(PlayerFeatureRules, EngineChapterTimesOutOfRangeAreIgnored)
{
    // The limit is 1,000,000,000 s and belongs to the range: it gives 1,000,000,000,000 ms, while
    // one second more drops the entry together with its title. The rest of the list is kept, and a
    // slightly negative time stays negative: -0.023 s is -23 ms.
    const struct {
        const char* text;
        QList<Chapter> chapters;
    } cases[] = {
        {R"([{"time":1e300,"title":"Intro"},{"time":46.5}])", {{"Chapitre", 46'500}}},
        {R"([{"time":-1e300,"title":"Intro"},{"time":46.5}])", {{"Chapitre", 46'500}}},
        {R"([{"time":1000000001},{"time":1000000000,"title":"Fin"}])", {{"Fin", 1'000'000'000'000}}},
        // The container's start offset may put the first chapter just before 0.
        {R"([{"time":-0.023,"title":"Intro"},{"time":8},{"time":9}])",
            {{"Intro", -23}, {"Chapitre", 8000}, {"Chapitre", 9000}}},
    };
    for (const auto& c : cases) {
        const QList<Chapter> list = player::parseEngineChapters(QString::fromUtf8(c.text));
        EXPECT_EQ(list, c.chapters) << c.text;
        // The ignored intro opens no window.
        if (c.chapters.size() == 1) {
            // Had the huge time been clamped to 0 instead of dropped, "Intro" at 0 followed by a
            // chapter at 46.5 s would offer a skip at 1 s. The case with three chapters is left
            // out because its intro is a real one.
            EXPECT_FALSE(player::introTargetAt(list, 1000, true).has_value()) << c.text;
        }
    }
}

// The engine's chapter tree, as libmpv hands it over, follows the text's rule.
TEST(PlayerFeatureRules, EngineChapterTreeTimesOutOfRangeAreIgnored)
{
    // A null title stands for a map without that key, which is not the same as an empty title.
    struct Entry {
        mpv_node time;
        const char* title;
    };
    // mpv_node is a tagged union: format says which member may be read, so both are set together.
    // Times can arrive as doubles or as 64-bit integers, hence the two helpers.
    const auto seconds = [](double value) {
        mpv_node node{};
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value;
        return node;
    };
    const auto whole = [](std::int64_t value) {
        mpv_node node{};
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value;
        return node;
    };
    // A missing title stays empty on this path, whereas the text parser above writes "Chapitre".
    // The limits are the same for both number formats: 1,000,000,000 s passes and 1,000,000,001 s
    // is dropped. Values that are not finite are dropped as well, and "D" after them is still
    // read.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        std::vector<std::pair<QString, qint64>> chapters;
    } cases[] = {
        {"huge", {{seconds(1e300), "Intro"}, {seconds(46.5), nullptr}}, {{QString(), 46'500}}},
        {"huge below", {{seconds(-1e300), "Intro"}, {seconds(46.5), nullptr}}, {{QString(), 46'500}}},
        {"not finite",
            {{seconds(std::nan("")), "A"}, {seconds(INFINITY), "B"}, {seconds(-INFINITY), "C"},
                {seconds(8), "D"}},
            {{QStringLiteral("D"), 8000}}},
        {"whole numbers",
            {{whole(std::numeric_limits<std::int64_t>::max()), "A"}, {whole(1'000'000'001), "B"},
                {whole(1'000'000'000), "Fin"}},
            {{QStringLiteral("Fin"), 1'000'000'000'000}}},
        {"just before 0", {{seconds(-0.023), "Intro"}, {seconds(8), nullptr}, {whole(9), nullptr}},
            {{QStringLiteral("Intro"), -23}, {QString(), 8000}, {QString(), 9000}}},
    };
    for (const auto& c : cases) {
        // Each entry a map of its time and, when it has one, its title.
        MpvMaps maps;
        // The title node is filled for each entry but added only when there is a title, so the
        // null pointer never reaches the tree.
        for (const Entry& e : c.entries) {
            mpv_node title{};
            title.format = MPV_FORMAT_STRING;
            title.u.string = const_cast<char*>(e.title);
            if (e.title)
                maps.add({{"time", e.time}, {"title", title}});
            else
                maps.add({{"time", e.time}});
        }
        // Refers into maps, which is made anew for each case: no entry of an earlier case is left
        // in it, and the tree lives as long as the loop body needs it.
        const mpv_node& list = maps.tree();

        std::vector<std::pair<QString, qint64>> got;
        for (const platform::EngineChapter& chapter : platform::chaptersOf(list))
            got.emplace_back(chapter.title, chapter.startMs);
        EXPECT_EQ(got, c.chapters) << c.name;
    }
}

// Numbers from a media file become whole numbers only where one holds them:
// none (no time, no track) for the rest, never an undefined conversion.
TEST(PlayerFeatureRules, EngineNumbersConvertWithinRange)
{
    const double nan = std::nan("");
    // Integers round to the nearest, halves away from zero: 46.5004 gives 47 and -12.5 gives -13.
    // Times are rounded after the conversion to milliseconds, so 46.5004 s is 46,500. They also
    // have the narrower range: 1e9 + 1 is a fine integer but no time. 9.2233720368547748e18 is the
    // largest double below 2^63 and still converts; 2^63 itself does not fit, and -2^63 is refused
    // with it.
    const struct {
        double value;
        std::optional<qint64> integer;
        std::optional<qint64> timeMs;
    } cases[] = {
        {0, 0, 0},
        {46.5004, 47, 46'500},
        {-0.023, 0, -23},
        {-12.5, -13, -12'500},
        {1e9, 1'000'000'000, 1'000'000'000'000},
        {1e9 + 1, 1'000'000'001, std::nullopt},
        {-1e9 - 1, -1'000'000'001, std::nullopt},
        {9.2e15, 9'200'000'000'000'000, std::nullopt},
        {9.2233720368547748e18, 9'223'372'036'854'774'784, std::nullopt},
        {9223372036854775808.0, std::nullopt, std::nullopt},
        {-9223372036854775808.0, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
        {-1e300, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
        {INFINITY, std::nullopt, std::nullopt},
        {-INFINITY, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::checkedInteger(c.value), c.integer) << c.value;
        EXPECT_EQ(platform::mediaTimeMs(c.value), c.timeMs) << c.value;
    }

    // Track ids read as 0 when no whole number holds them.
    const double ids[] = {nan, INFINITY, -1e300, 1e300, 3.0};
    // Five audio tracks that differ only in their id, given as doubles so that each one goes
    // through the checked conversion.
    MpvMaps maps;
    for (const double id : ids) {
        mpv_node type{};
        type.format = MPV_FORMAT_STRING;
        type.u.string = const_cast<char*>("audio");
        mpv_node number{};
        number.format = MPV_FORMAT_DOUBLE;
        number.u.double_ = id;
        maps.add({{"type", type}, {"id", number}});
    }
    const mpv_node& list = maps.tree();
    QStringList got;
    for (const platform::EngineTrack& track : platform::tracksOf(list).audio)
        got.append(track.id);
    // "auto" and "no" come before the tracks of the file. The four ids that no integer can hold
    // read as 0, and their tracks stay in the list; 3.0 becomes "3" without a decimal part.
    EXPECT_EQ(got, (QStringList{"auto", "no", "0", "0", "0", "0", "3"}));
}

TEST(PlayerFeatureRules, TextsOfTheOverlay)
{
    // Part seconds are cut off, not rounded: 3,599,999 ms is 59:59 and not 1:00:00. The hours
    // appear from 3,600,000 ms on, and from then the minutes take two digits.
    EXPECT_EQ(player::formatDuration(0), "0:00");
    EXPECT_EQ(player::formatDuration(5'000), "0:05");
    EXPECT_EQ(player::formatDuration(3'599'999), "59:59");
    EXPECT_EQ(player::formatDuration(3'600'000), "1:00:00");
    EXPECT_EQ(player::formatDuration(3'723'000), "1:02:03");
    // At least one decimal is kept, so a whole rate reads 1.0 rather than 1.
    EXPECT_EQ(player::formatRate(1.0), "1.0");
    EXPECT_EQ(player::formatRate(1.25), "1.25");
    EXPECT_EQ(player::formatRate(0.5), "0.5");
    EXPECT_EQ(player::formatRate(2.0), "2.0");
    // 0 alone is muted; 50 is the first value that counts as high, and 49.9 is still low.
    EXPECT_EQ(player::volumeLevel(0), "muted");
    EXPECT_EQ(player::volumeLevel(37), "low");
    EXPECT_EQ(player::volumeLevel(49.9), "low");
    EXPECT_EQ(player::volumeLevel(50), "high");
    // The next episode's playback title and card line, with parts missing.
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", QStringLiteral("Retour")),
        "Série — S01E02 Retour");
    // Without a series title or a name, no dangling separator or space.
    EXPECT_EQ(player::episodeTitle(std::nullopt, "S01E02", QStringLiteral("Retour")), "S01E02 Retour");
    // An empty series title counts as a missing one, and so does a name made of blanks further
    // down. Testing the optional alone would leave a separator with nothing beside it.
    EXPECT_EQ(player::episodeTitle(QStringLiteral(""), "S01E02", QStringLiteral("Retour")), "S01E02 Retour");
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", std::nullopt), "Série — S01E02");
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", QStringLiteral(" ")), "Série — S01E02");
    EXPECT_EQ(player::episodeTitle(std::nullopt, "S01E02", std::nullopt), "S01E02");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", QStringLiteral("Retour")), "S01E02 — Retour");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", std::nullopt), "S01E02");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", QString()), "S01E02");
}

TEST(PlayerFeatureRules, SkipsEndAndMarks)
{
    // A skip is 15 s and stays inside the film: 10 s back is held at 0, and 50 s forward would be
    // 65 s but stops at the end, 60 s. A duration of 0 means unknown, so nothing limits the
    // forward skip then.
    EXPECT_EQ(player::skipBackwardTarget(10'000), 0);
    EXPECT_EQ(player::skipBackwardTarget(40'000), 25'000);
    EXPECT_EQ(player::skipForwardTarget(50'000, 60'000), 60'000);
    EXPECT_EQ(player::skipForwardTarget(10'000, 0), 25'000); // duration unknown
    EXPECT_EQ(player::skipForwardTarget(10'000, 60'000), 25'000);
    struct Case {
        qint64 position, duration;
        bool closing, card, end;
    };
    // The card appears from 10 s before the end, the end itself counts from 300 ms before it:
    // 59,699 leaves 301 ms and is not there yet. Closing hides the card. A film of 900 ms gets
    // neither, although fewer than 10 s are left. The sum in the last case is a position of -60 s,
    // which leaves 120 s.
    const Case cases[] = {
        {50'000, 60'000, false, true, false}, // 10 s left
        {49'000, 60'000, false, false, false}, // 11 s left
        {59'700, 60'000, false, true, true}, // 300 ms left
        {59'699, 60'000, false, true, false}, {55'000, 60'000, true, false, false}, // closing
        {0, 900, false, false, false}, // under a second of duration
        {-120'000 + 60'000, 60'000, false, false, false}, // two minutes before the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player::nextEpisodeCardAt(c.position, c.duration, c.closing), c.card) << c.position;
        EXPECT_EQ(player::endReachedAt(c.position, c.duration), c.end) << c.position;
    }
    // A chapter at 0 gets no mark, and an unknown duration gives no place to put one.
    EXPECT_FALSE(player::chapterMarkX(500, 0, 60'000));
    EXPECT_FALSE(player::chapterMarkX(500, 1000, 0));
    // 30 s of 60 s is halfway: the expected 273 lies one unit left of the middle of a width of
    // 548, which is 274.
    EXPECT_DOUBLE_EQ(*player::chapterMarkX(548, 30'000, 60'000), 250 + 23);
    QList<double> ramp;
    // Steps 1 to 6 have a rate. Step 0 has none, as the boost begins at its own starting rate, and
    // step 7 has none, which is where the climb ends. The -1 stands for "no rate" so that both
    // show in the list.
    for (int step = 0; step <= 7; ++step)
        ramp << player::boostRateAtStep(step).value_or(-1);
    EXPECT_EQ(ramp, (QList<double>{-1, 3, 4, 5, 6, 8, 10, -1}));
}

TEST(PlayerFeatureRules, PlayPauseKeys)
{
    constexpr quint32 gamepadA = 0xC3;
    struct Case {
        int key;
        quint32 native;
        bool windows, toggles;
    };
    // The native code is there for the keys Qt does not know, and it counts on Windows alone.
    // Space and the plain Play key do not toggle under this rule.
    const Case cases[] = {
        {Qt::Key_Select, 0, false, true},
        {Qt::Key_Return, 0, false, true},
        {Qt::Key_Enter, 0, false, true},
        {Qt::Key_MediaTogglePlayPause, 0, false, true},
        {Qt::Key_unknown, gamepadA, true, true}, // game-pad A, known by its virtual key only
        {Qt::Key_unknown, gamepadA, false, false}, // the same code means nothing elsewhere
        {Qt::Key_Space, 0, false, false},
        {Qt::Key_MediaPlay, 0, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::togglesPlayback(c.key, c.native, c.windows), c.toggles)
            << c.key << " " << c.windows;
}

TEST(PlayerFeatureRules, MenuLabelsAndPreferences)
{
    const EngineTrack fre{"1", std::nullopt, QStringLiteral("fre")};
    const EngineTrack francais{"2", QStringLiteral("Français"), QStringLiteral("fre")};
    const EngineTrack none{"no", std::nullopt, std::nullopt};
    const EngineTrack automatic{"auto", std::nullopt, std::nullopt};
    struct Case {
        EngineTrack track;
        QString audioLabel, subtitleLabel, subtitlePreference, subtitleInfo;
    };
    // A label takes the track's title, then its language, then its id: "Français", "fre", "auto".
    // The stored preference skips the title, so "Français" is kept as "fre" and can be matched in
    // another film. "no" is spelled out for subtitles, as "Désactivés" on screen and "off" in the
    // preference, but not for audio.
    const Case cases[] = {
        {fre, "fre", "fre", "fre", "fre"},
        {francais, "Français", "Français", "fre", "Français"},
        {none, "no", "Désactivés", "off", "Désactivés"},
        {automatic, "auto", "auto", "auto", "auto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player::audioLabel(c.track), c.audioLabel) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitleLabel(c.track), c.subtitleLabel) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitlePreferenceOf(c.track), c.subtitlePreference) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitleInfo(c.track), c.subtitleInfo) << c.track.id.toStdString();
    }
}

// ---- the session ----

TEST_F(PlayerFeatures, ACloseBeforeTheFirstFrameIsNotFollowedByFullScreen)
{
    // Put together by hand so that close() directly follows start(), with no turn of the event
    // loop between them.
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    state->session.close(); // before the start sequence's first frame
    ASSERT_TRUE(waitFor([&] { return navigation->pops() == 1; }));
    // Both clocks move on, the fake one by a second and the real one by 50 ms, so that a full
    // screen request still waiting would come out now. Without this the checks below could pass
    // merely by looking too early.
    advance(1000);
    QTest::qWait(50);
    pump();
    EXPECT_TRUE(windows.calls.isEmpty()) << windows.calls.join(' ').toStdString();
    EXPECT_FALSE(windows.full);
    EXPECT_FALSE(state->session.hasVideoOutput());
    // The engine was made by the start, but the close came before it was given anything to open.
    // No playback report is left active either.
    EXPECT_EQ(FakeVideoEngine::made().last()->count("open"), 0);
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
}

TEST_F(PlayerFeatures, TheBusyRingShowsWhileOpeningOrBufferingOnly)
{
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    // True at once, before the engine has said anything: the session knows by itself that it is
    // opening.
    EXPECT_TRUE(state->session.isBuffering()); // opening
    engine = FakeVideoEngine::made().last();
    ASSERT_TRUE(waitFor([&] { return engine->count("open") == 1; }));
    pump();
    // The engine never said it buffers: playing, no ring.
    EXPECT_FALSE(state->session.isBuffering());
    // The signal is sent by hand, and the ring follows it in both directions without a turn of the
    // event loop.
    emit engine->bufferingChanged(true);
    EXPECT_TRUE(state->session.isBuffering());
    emit engine->bufferingChanged(false);
    EXPECT_FALSE(state->session.isBuffering());

    // An opening that fails leaves no ring either.
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    FakeVideoEngine* failing = FakeVideoEngine::made().last();
    // Set after start() and before the event loop turns again, which is when the open happens, so
    // the very first attempt fails.
    failing->openFailure = QStringLiteral("introuvable");
    // At least one, so that a session which tries to open again passes as well.
    ASSERT_TRUE(waitFor([&] { return failing->count("open") >= 1; }));
    pump();
    EXPECT_FALSE(state->session.isBuffering());
}

// ---- the display kept awake ----

struct RecordingDisplay final : platform::DisplayAwake {
    // Each call is noted, repeats included, so the exact lists compared below also prove that no
    // request is sent twice in a row.
    void setKeptAwake(bool on) override { calls << (on ? QStringLiteral("awake") : QStringLiteral("free")); }
    QStringList calls;
};

TEST_F(PlayerFeatures, TheDisplayStaysAwakeWhileThePictureRunsOnly)
{
    auto display = std::make_shared<RecordingDisplay>();
    // Installed before open(), or the first "awake" would go to another instance. The test keeps
    // its own shared pointer to read the calls.
    platform::DisplayAwake::setInstance(display);
    auto& s = open(film());
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    EXPECT_EQ(display->calls, QStringList{"awake"});
    EXPECT_TRUE(s.session.keepsDisplayAwake());
    s.session.togglePlayPause(); // paused: released
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    EXPECT_EQ(display->calls, (QStringList{"awake", "free"}));
    s.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    // Sent by hand in place of a broken stream. The display is released inside the signal, which
    // is why the next line checks without waiting.
    emit engine->errorOccurred(QStringLiteral("flux illisible")); // failure: released
    EXPECT_EQ(display->calls, (QStringList{"awake", "free", "awake", "free"}));
    // Two toggles after the failure end in playing again. The wait asks for the session's hold on
    // the display too, not just for the engine.
    s.session.togglePlayPause();
    s.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying() && s.session.keepsDisplayAwake(); }));
    s.session.close(); // close: released at once, whatever the report takes
    // Checked straight after close(), with no turn of the event loop, so the release cannot be
    // waiting for the playback report.
    EXPECT_FALSE(s.session.keepsDisplayAwake());
    EXPECT_EQ(display->calls.last(), "free");

    // The application suspended or hidden pauses the picture; inactive does not.
    auto& other = open(film());
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    // The state changes are emitted by hand on the application object. A window that merely loses
    // the focus goes on playing; pump() lets a wrong pause show before the check.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    pump();
    EXPECT_TRUE(engine->isPlaying());
    emit qApp->applicationStateChanged(Qt::ApplicationSuspended);
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    // Playback is resumed through the session, so that the hidden state is tried on a running
    // picture and not on one already paused.
    other.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    emit qApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    EXPECT_FALSE(other.session.keepsDisplayAwake());
    // The session goes while the recorder is still installed, so anything it sends on its way out
    // lands in the list. Only then is the instance cleared for the tests that follow.
    state.reset();
    EXPECT_EQ(display->calls.last(), "free");
    platform::DisplayAwake::setInstance(nullptr);
}

TEST_F(PlayerFeatures, ALiveChannelKeepsTheDisplayAwakeUntilItsClose)
{
    auto display = std::make_shared<RecordingDisplay>();
    platform::DisplayAwake::setInstance(display);
    auto live = std::make_unique<LiveHlsPlayerState>();
    live->setName(QStringLiteral("Chaîne"));
    live->setSourceUrl(QStringLiteral("https://tv.example/live.m3u8"));
    live->start();
    FakeVideoEngine* channel = FakeVideoEngine::made().last();
    ASSERT_TRUE(waitFor([&] { return channel->isPlaying(); }));
    EXPECT_EQ(display->calls, QStringList{"awake"});
    live->close();
    // The release comes from close() itself and not from the destructor.
    EXPECT_EQ(display->calls, (QStringList{"awake", "free"}));
    live.reset();
    // Still two calls: destroying a player that is already closed does not release the display a
    // second time.
    EXPECT_EQ(display->calls.size(), 2);
    platform::DisplayAwake::setInstance(nullptr);
}

TEST_F(PlayerPartsAlone, TheEndOfAFilmIsTheNavigationsAndTheCloseTheSessions)
{
    // The session alone never leaves at the end: where to go is the episodes'.
    auto session = openSession(film());
    engine->setPosition(59'900);
    // Plays the engine's end of file. The half second after it gives a wrong navigation time to
    // appear before the list is found empty.
    engine->complete();
    advance(500);
    EXPECT_TRUE(navigation->changes.isEmpty());
    // The session still records that the end was dealt with, even though it went nowhere.
    EXPECT_TRUE(session->completionHandled());
    // Its close pops the route itself; QML never does.
    session->close();
    ASSERT_TRUE(waitFor([&] { return navigation->pops() == 1; }));
    // The whole list is compared, so the close must have popped once and done nothing else to the
    // route.
    EXPECT_EQ(navigation->changes, QStringList{"pop "});
}

} // namespace
