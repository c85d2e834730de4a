// The live-TV decisions without a view: categories and chips, the https rule,
// the current programme, the grid columns, the guide's window and blocks, the
// trailer's video id and which of its navigations go to the browser.
#include "fake_clock.h"
#include "screens/livetv/live_tv_rules.h"
#include "screens/livetv/tv_guide.h"
#include "screens/player/trailer_dialog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;
using namespace velmora::livetv;

namespace {

// Builds a channel with nothing but its category. An invalid QVariant leaves the key out
// altogether, while a null QString is still a valid variant and is stored, so the cases can tell a
// missing category from an empty one.
QVariantMap channel(const QVariant& category)
{
    QVariantMap map;
    if (category.isValid())
        map.insert(QStringLiteral("category"), category);
    return map;
}

// The times are plain text so that a case can hold one that does not parse. Text without a zone is
// read as local time, which matches what local() builds.
QVariantMap programme(const QString& start, const QString& end, const QString& title = QStringLiteral("P"))
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("startsAt"), start},
        {QStringLiteral("endsAt"), end}};
}

// The fixed day is the one used in the programme texts; a time from here can be compared with them
// only while both name the same date.
QDateTime local(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m, s));
}

} // namespace

// A text can fit several rows, and the earlier row wins: "Infos cinéma" is Cinéma though it also
// speaks of news, and "Documentaire animalier" is Jeunesse rather than Documentaires. Moving a row
// therefore changes results. Spaces around the text and its case do not count, and whatever fits
// no row, a number included, falls to Autres.
TEST(LiveTvRules, CategoryRuleTestsTheRowsInOrder)
{
    const struct {
        QVariant category;
        const char* expected;
    } cases[] = {
        {QVariant(), "Autres"},
        {QString(), "Autres"},
        {QStringLiteral("  SPORT  "), "Sport"},
        {QStringLiteral("Infos cinéma"), "Cinéma"},
        {QStringLiteral("Documentaire animalier"), "Jeunesse"},
        {QStringLiteral("News"), "Informations"},
        {QStringLiteral("Découverte"), "Documentaires"},
        {QStringLiteral("Radio FM"), "Musique"},
        {QStringLiteral("Séries US"), "Séries"},
        {QStringLiteral("Divertissement"), "Généralistes"},
        {QStringLiteral("Cuisine"), "Autres"},
        {42, "Autres"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoryOf(channel(c.category)), QString::fromUtf8(c.expected))
            << c.category.toString().toStdString();
}

TEST(LiveTvRules, ChipsAndSelectionFollowTheWholeList)
{
    // By the category rule these four are Sport, Cinéma, Sport and Autres, so two different texts
    // share one chip.
    const QVariantList all = {channel(QStringLiteral("Sport")), channel(QStringLiteral("Films")),
        channel(QStringLiteral("sport extrême")), channel(QVariant())};
    // "Toutes" comes first even with no channel at all; after it a category appears once, and only
    // if some channel has it.
    EXPECT_EQ(chipsFor(all), (QStringList{"Toutes", "Sport", "Cinéma", "Autres"}));
    EXPECT_EQ(chipsFor({}), QStringList{"Toutes"});
    EXPECT_EQ(channelsOf(all, QStringLiteral("Toutes")), all);
    // The channels keep their order from the full list, and the comparison is on the derived
    // category: "sport extrême" is found under Sport.
    EXPECT_EQ(channelsOf(all, QStringLiteral("Sport")), (QVariantList{all[0], all[2]}));
    EXPECT_TRUE(channelsOf(all, QStringLiteral("Musique")).isEmpty());
}

TEST(LiveTvRules, OnlyHttpsAddressesOpen)
{
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://tv.example.fr/live/index.m3u8", true},
        {"HTTPS://tv.example.fr/live", true},
        {"http://tv.example.fr/live/index.m3u8", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
        {"tv.example.fr/live", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isHttpsAddress(QString::fromUtf8(c.address)), c.opens) << c.address;
}

TEST(LiveTvRules, CurrentProgrammeIsTheFirstOnTheAir)
{
    // The entry whose start cannot be read comes first on purpose: it must be passed over without
    // hiding those behind it. The other two overlap from 20:30 to 21:00.
    const QVariantMap ch = {{QStringLiteral("programs"),
        QVariantList{programme("bad", "2026-03-10T21:00:00", "Cassé"),
            programme("2026-03-10T20:00:00", "2026-03-10T21:00:00", "Journal"),
            programme("2026-03-10T20:30:00", "2026-03-10T22:00:00", "Film")}}};
    // At 20:45 both Journal and Film are on the air, and the list order decides.
    EXPECT_EQ(programmeLine(ch, local(20, 45)), QStringLiteral("20:00 · Journal"));
    // The end is exclusive: at 21:00 exactly Journal is over, which leaves Film, started at 20:30.
    EXPECT_EQ(programmeLine(ch, local(21, 0)), QStringLiteral("20:30 · Film"));
    EXPECT_EQ(programmeLine(ch, local(22, 0)), QStringLiteral("Programme non renseigné"));
    // A channel without a programme list gets the same text as one whose programmes are all over.
    EXPECT_EQ(programmeLine({}, local(22, 0)), QStringLiteral("Programme non renseigné"));
    // A zone designator is honoured, then shown in local time (Paris: UTC+1 in March).
    const QVariantMap utc = {{QStringLiteral("programs"),
        QVariantList{programme("2026-03-10T19:00:00Z", "2026-03-10T20:00:00Z", "JT")}}};
    // 19:00Z is 20:00 at UTC+1, so 20:15 local falls inside. This expectation needs the process to
    // run in a zone with that offset on this date.
    EXPECT_EQ(programmeLine(utc, local(20, 15)), QStringLiteral("20:00 · JT"));
}

TEST(LiveTvRules, GridColumnsByWidth)
{
    // The pairs stand on both sides of a threshold, which belongs to the larger count: 1050 gives
    // 5 columns, 1049 gives 4. Below 490 the count stays at 2, even for a width of 0.
    const std::pair<double, int> cases[] = {
        {1400, 6}, {1399, 5}, {1050, 5}, {1049, 4}, {750, 4}, {749, 3}, {490, 3}, {489, 2}, {0, 2}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(gridColumns(width), columns) << width;
}

// The start is rounded down, never to the nearest half hour, and the seconds are dropped: 14:29:59
// gives 14:00.
TEST(LiveTvRules, WindowStartsOnTheHalfHour)
{
    EXPECT_EQ(windowStartFor(local(14, 37, 12)), local(14, 30));
    EXPECT_EQ(windowStartFor(local(14, 29, 59)), local(14, 0));
    EXPECT_EQ(windowStartFor(local(0, 0)), local(0, 0));
}

TEST(LiveTvRules, GuideWindowMovesBySixHoursAndBack)
{
    // The clock is set before the guide is built, since the guide's first window already follows
    // from it: 20:10 gives 20:00.
    test::FakeClock clock(local(20, 10));
    TvGuideState guide;
    EXPECT_EQ(guide.windowStart(), local(20, 0));
    // The argument counts half-hour slots: 12 of them are six hours, from 20:00 to 02:00 the next
    // day.
    guide.move(12);
    EXPECT_EQ(guide.windowStart(), local(20, 0).addSecs(6 * 3600));
    // Back 24 slots, or twelve hours, from 02:00 gives 14:00 on the first day. Moves add up from
    // the current window, not from the clock.
    guide.move(-24);
    EXPECT_EQ(guide.windowStart(), local(14, 0));
    EXPECT_EQ(guide.slotLabels().value(0), QStringLiteral("14:00"));
    // Drops the moves made so far and returns to the half hour of the clock, still at 20:10.
    guide.resetClock();
    EXPECT_EQ(guide.windowStart(), local(20, 0));
}

TEST(LiveTvRules, GuideBlocksInTheWindow)
{
    // The window runs twelve hours from here, to 22:00. A programme that only touches an edge,
    // ending at 10:00 or starting at 22:00, has no part in it.
    const QDateTime w0 = local(10, 0);
    const QDateTime now = local(10, 10);
    // A minute is 4.4 px, and a block is inset by 2 px on each side. From 11:00 to 13:00, left is
    // 60 × 4.4 + 2 = 266 and width is 120 × 4.4 − 4 = 524. A programme crossing an edge is clipped
    // first: 09:50 to 10:20 keeps 20 minutes, so 88 − 4 = 84. Forty seconds make about 2.9 px,
    // less than the inset takes, so no block results.
    const struct {
        const char* name;
        QVariant programme;
        bool drawn;
        // This field and those after it may be left out where no block is expected, as the loop
        // does not compare them then.
        double left = 0;
        double width = 0;
        // Depends on the drawn width, not on the programme's length: 84 px has no second line, 128
        // px has one.
        bool secondLine = false;
        bool onAir = false;
    } cases[] = {
        {"crosses the start", programme("2026-03-10T09:50:00", "2026-03-10T10:20:00"), true, 2, 84, false,
            true},
        {"two hours inside", programme("2026-03-10T11:00:00", "2026-03-10T13:00:00"), true, 266, 524, true,
            false},
        {"crosses the end", programme("2026-03-10T21:30:00", "2026-03-11T01:00:00"), true, 3170 - 132, 128,
            true, false},
        {"ends at the start", programme("2026-03-10T09:00:00", "2026-03-10T10:00:00"), false},
        {"starts at the end", programme("2026-03-10T22:00:00", "2026-03-10T23:00:00"), false},
        {"ten seconds", programme("2026-03-10T11:00:00", "2026-03-10T11:00:10"), false},
        {"40 s: under 4 px, nothing left after the inset",
            programme("2026-03-10T11:00:00", "2026-03-10T11:00:40"), false},
        {"60 s: 4.4 px", programme("2026-03-10T11:00:00", "2026-03-10T11:01:00"), true, 266, 0.4, false,
            false},
        {"start after end", programme("2026-03-10T12:00:00", "2026-03-10T11:00:00"), false},
        {"bad time", programme("demain", "2026-03-10T11:00:00"), false},
        {"missing end", QVariantMap{{"startsAt", "2026-03-10T11:00:00"}}, false},
        {"not an object", QVariant(QStringLiteral("émission")), false},
    };
    for (const auto& c : cases) {
        const auto block = guideBlock(c.programme, w0, now);
        // ASSERT leaves the test on a mismatch, so the lines below do not read an empty optional.
        ASSERT_EQ(block.has_value(), c.drawn) << c.name;
        if (!block)
            continue;
        // Multiples of 4.4 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(block->left, c.left, 1e-9) << c.name;
        EXPECT_NEAR(block->width, c.width, 1e-9) << c.name;
        EXPECT_EQ(block->secondLine, c.secondLine) << c.name;
        EXPECT_EQ(block->onAir, c.onAir) << c.name;
    }
    // The times of a clipped block are the programme's own.
    const auto clipped = guideBlock(programme("2026-03-10T09:50:00", "2026-03-10T10:20:00"), w0, now);
    EXPECT_EQ(clockText(clipped->start) + " – " + clockText(clipped->end), QStringLiteral("09:50 – 10:20"));
}

TEST(TrailerDialogRules, VideoIdOfATrailerAddress)
{
    // An id is exactly 11 letters, digits, "-" or "_". The host matters only for the short form,
    // where the first path segment is the id; elsewhere the "v" parameter is read whatever the
    // host. "%3D" is an encoded "=", so that id has 11 characters and fails on the character, not
    // the length.
    const struct {
        const char* url;
        const char* id; // nullptr: invalid
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ/extra/segments?t=10", "dQw4w9WgXcQ"},
        {"https://youtu.be/dQw4w9WgXcQ?v=short", nullptr}, // the parameter wins, even invalid
        {"https://youtu.be/", nullptr},
        {"https://www.youtube.com/watch?v=dQw4w9WgXc", nullptr}, // 10
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQQ", nullptr}, // 12
        {"https://www.youtube.com/watch?v=dQw4w9Wg.cQ", nullptr},
        {"https://www.youtube.com/watch?v=dQw4w9Wg%3DcQ", nullptr},
        {"https://videos.example.org/page?v=A_b-C1d2E3f", "A_b-C1d2E3f"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", nullptr},
        {"not a url at all", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto id = trailerVideoId(QString::fromUtf8(c.url));
        if (c.id)
            EXPECT_EQ(id, std::optional<QString>(QString::fromUtf8(c.id))) << c.url;
        else
            EXPECT_EQ(id, std::nullopt) << c.url;
    }
}

TEST(TrailerDialogRules, PageIsTheCatalogHostsTrailerPlayerOverHttps)
{
    // Only the host and port survive from this value: the scheme becomes https and the final slash
    // is not doubled before the path.
    qputenv("VELMORA_CATALOG_URL", "http://127.0.0.1:8443/");
    EXPECT_EQ(trailerPageUrl(QStringLiteral("A_b-C1d2E3f")).toString(),
        QStringLiteral("https://127.0.0.1:8443/trailer-player?v=A_b-C1d2E3f"));
    // The variable belongs to the whole process, so it must go before the default host is checked
    // and before other tests run.
    qunsetenv("VELMORA_CATALOG_URL");
    EXPECT_EQ(trailerPageUrl(QStringLiteral("A_b-C1d2E3f")).host(), QStringLiteral("catalog.velmora.fr"));
}

// Loading changes as the web view reports them, and what the person sees: the
// address the browser gets, once per navigation, and the dialog's state.
TEST(TrailerDialogRules, ARefusedNavigationGoesToTheBrowserOncePerNavigation)
{
    constexpr int started = int(TrailerLoad::Started), stopped = int(TrailerLoad::Stopped),
                  succeeded = int(TrailerLoad::Succeeded), failed = int(TrailerLoad::Failed);
    // Compared by address further down, not by content, so a case must use this variable and not
    // write "page" again.
    const char* const page = "page"; // the trailer page itself
    // A refused navigation is one that starts on another address than the page. It is handed over
    // at its first start; a repeated start is stopped again but not handed over, and its end,
    // failed or stopped, makes the next start a new navigation. With two links under way, the late
    // end of the first must not hand over the second again.
    const struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> changes;
        std::vector<const char*> handedOver;
        // The expected answer to each change, in order: true asks the view to stop the load. The
        // mailto link shows that stopping and handing over are separate decisions.
        std::vector<bool> stops;
        // Once the page has loaded this stays true, even when a refused link later ends as a
        // failure.
        bool ready;
    } cases[] = {
        {"the trailer page loads", {{started, page}, {succeeded, page}}, {}, {false, false}, true},
        {"a link whose stop ends as a failure",
            {{started, page}, {succeeded, page}, {started, "https://a.example/x"},
                {failed, "https://a.example/x"}},
            {"https://a.example/x"}, {false, false, true, false}, true},
        {"a link whose stop ends as stopped",
            {{started, "https://a.example/x"}, {stopped, "https://a.example/x"}}, {"https://a.example/x"},
            {true, false}, false},
        {"a start reported twice before its end",
            {{started, "https://a.example/x"}, {started, "https://a.example/x"},
                {failed, "https://a.example/x"}},
            {"https://a.example/x"}, {true, true, false}, false},
        {"the same link chosen again after the end",
            {{started, "https://a.example/x"}, {failed, "https://a.example/x"},
                {started, "https://a.example/x"}, {failed, "https://a.example/x"}},
            {"https://a.example/x", "https://a.example/x"}, {true, false, true, false}, false},
        {"two links, the first one's end coming late",
            {{started, "https://a.example/x"}, {started, "http://b.example/y"},
                {failed, "https://a.example/x"}, {failed, "http://b.example/y"}},
            {"https://a.example/x", "http://b.example/y"}, {true, true, false, false}, false},
        {"a link that is no web address", {{started, "mailto:a@b.example"}, {failed, "mailto:a@b.example"}},
            {}, {true, false}, false},
    };
    QList<QUrl> handedOver;
    // The opener is shared by all states and holds a reference to the local list, which is why the
    // list is declared outside the loop and the opener is removed at the end.
    TrailerDialogState::setUrlOpener([&](const QUrl& url) {
        handedOver << url;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, so that no navigation remembered from the previous one counts
        // as a repeat.
        TrailerDialogState state;
        state.setUrl(QStringLiteral("https://youtu.be/abcDEF12345"));
        handedOver.clear();
        std::vector<bool> stops;
        for (const auto& [status, address] : c.changes)
            stops.push_back(state.loadingChanged(
                status, address == page ? state.pageUrl() : QUrl(QString::fromUtf8(address))));
        QList<QUrl> expected;
        for (const char* address : c.handedOver)
            expected << QUrl(QString::fromUtf8(address));
        EXPECT_EQ(handedOver, expected);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(state.ready(), c.ready);
        // The failure of a refused link is a result of stopping it, so it must not show as an
        // error.
        EXPECT_TRUE(state.errorText().isEmpty()) << state.errorText().toStdString();
    }
    // The trailer page's own failure is the dialog's.
    TrailerDialogState state;
    state.setUrl(QStringLiteral("https://youtu.be/abcDEF12345"));
    EXPECT_FALSE(state.loadingChanged(started, state.pageUrl()));
    EXPECT_FALSE(state.loadingChanged(failed, state.pageUrl()));
    EXPECT_FALSE(state.errorText().isEmpty());
    // The list is not cleared after the loop: this relies on the last case handing nothing over,
    // so a case that does must not be put last.
    EXPECT_TRUE(handedOver.isEmpty());
    // The lambda refers to a list that dies with this test, so it must not stay installed.
    TrailerDialogState::setUrlOpener({});
}
