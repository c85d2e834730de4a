// The focus kit's pure rules: grid columns, directional picks on layouts,
// activation keys, scroll targets, the async list's shown state and the
// network image's accepted sources.
#include "widgets/async_list_state.h"
#include "widgets/focus/directional_pick.h"
#include "widgets/focus/key_activation.h"
#include "widgets/focus/scroll_into_view.h"
#include "widgets/focus/tv_grid_navigation.h"
#include "widgets/network_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;

TEST(TvGridColumnCount, FollowsTheWidthWithinOneToAThousand)
{
    const struct {
        double width;
        int columns;
    } cases[] = {
        {0, 1},
        {-50, 1},
        {1, 1},
        {176, 1},
        {176.5, 2},
        {352, 2},
        {353, 3},
        {1280, 8},
        {176000, 1000},
        {176001, 1000},
        {200000, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tvGridColumnCount(c.width), c.columns) << c.width;
    EXPECT_EQ(tvGridColumnCount(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(tvGridColumnCount(std::numeric_limits<double>::infinity()), 1);
}

namespace {

// Tiles of w×h laid out in rows: counts[r] tiles in row r, gap 16, rows 16 apart,
// starting at (x0, y0). Returns the rectangles in reading order.
QList<QRectF> rows(const QList<int>& counts, double x0 = 0, double y0 = 0, double w = 160, double h = 240)
{
    QList<QRectF> rects;
    for (int r = 0; r < counts.size(); ++r)
        for (int c = 0; c < counts[r]; ++c)
            rects << QRectF(x0 + c * (w + 16), y0 + r * (h + 16), w, h);
    return rects;
}

// The stop reached from stop `from` by one arrow, as an index into the layout.
int reach(const QList<QRectF>& layout, int from, FocusDirection d)
{
    QList<QRectF> candidates = layout;
    candidates[from] = QRectF(); // the focused stop is never its own target
    return pickDirectional(layout[from], d, candidates);
}

using D = FocusDirection;

struct Step {
    int from;
    D direction;
    int reached; // -1: nothing lies that way
};

void expectSteps(const char* name, const QList<QRectF>& layout, std::initializer_list<Step> steps)
{
    for (const Step& s : steps)
        EXPECT_EQ(reach(layout, s.from, s.direction), s.reached)
            << name << ": from " << s.from << " direction " << int(s.direction);
}

} // namespace

TEST(DirectionalPick, LayoutsReachTheNaturalNeighbour)
{
    // A 3×3 grid: 0 1 2 / 3 4 5 / 6 7 8.
    expectSteps("grid", rows({3, 3, 3}),
        {
            {4, D::Left, 3},
            {4, D::Right, 5},
            {4, D::Up, 1},
            {4, D::Down, 7},
            {0, D::Left, -1},
            {0, D::Up, -1},
            {8, D::Right, -1},
            {8, D::Down, -1},
            {2, D::Down, 5},
            {6, D::Up, 3},
        });

    // Uneven rows: 10 tiles (0–9), 4 tiles (10–13), 10 tiles (14–23). Down from the
    // 7th tile lands on the nearest tile below (the short row's last), not on
    // its first and not on the row after; up from the short row's last tile
    // goes back to the tile above it; left and right never leave a row.
    expectSteps("uneven rows", rows({10, 4, 10}),
        {
            {6, D::Down, 13},
            {13, D::Down, 17},
            {13, D::Up, 3},
            {20, D::Up, 13},
            {11, D::Down, 15},
            {9, D::Down, 13},
            {13, D::Right, -1},
            {23, D::Up, 13},
            {14, D::Left, -1},
        });

    // A side rail of three 48×48 buttons at x 16 beside two rows of posters
    // starting at x 120: right from a rail button enters the row beside it,
    // left from a row's first tile goes back to the rail button beside it.
    QList<QRectF> rail = {QRectF(16, 40, 48, 48), QRectF(16, 300, 48, 48), QRectF(16, 560, 48, 48)};
    const QList<QRectF> posters = rows({6, 6}, 120, 0);
    QList<QRectF> railAndRows = rail + posters; // rail 0–2, row one 3–8, row two 9–14
    expectSteps("rail and rows", railAndRows,
        {
            {0, D::Right, 3}, {1, D::Right, 9}, {0, D::Down, 1}, {1, D::Up, 0}, {3, D::Left, 0},
            {9, D::Left, 1}, {4, D::Left, 3}, {5, D::Down, 11},
            {2, D::Right, 9}, // a rail button with no row beside it: the nearest row
        });

    // A dialog's two buttons: left and right between them, nothing up or down.
    QList<QRectF> dialog = {QRectF(400, 400, 90, 40), QRectF(500, 400, 90, 40)};
    expectSteps("dialog buttons", dialog,
        {
            {0, D::Right, 1},
            {1, D::Left, 0},
            {0, D::Down, -1},
            {1, D::Up, -1},
            {0, D::Left, -1},
        });
}

TEST(DirectionalPick, FirstStopInReadingOrder)
{
    EXPECT_EQ(pickFirst({}), -1);
    EXPECT_EQ(pickFirst({QRectF(200, 10, 10, 10), QRectF(10, 10, 10, 10), QRectF(0, 300, 10, 10)}), 1);
    EXPECT_EQ(pickFirst({QRectF(), QRectF(50, 50, 10, 10)}), 1);
}

TEST(ActivationKeys, SelectEnterAndTheGamepadOnly)
{
    const struct {
        int key;
        quint32 native;
        bool windows;
        bool activates;
    } cases[] = {
        {Qt::Key_Return, 0, false, true}, {Qt::Key_Enter, 0, false, true}, {Qt::Key_Select, 0, false, true},
        {Qt::Key_Space, 0, false, false}, {Qt::Key_Right, 0, false, false}, {Qt::Key_Escape, 0, false, false},
        {Qt::Key_unknown, 0xC3, true, true}, // game-pad A on Windows
        {Qt::Key_Atilde, 0xC3, false, false}, // the same code is a letter's key symbol on X11
    };
    for (const auto& c : cases)
        EXPECT_EQ(isActivationKey(c.key, c.native, c.windows), c.activates) << c.key;
}

TEST(ScrollTarget, CentresAsFarAsTheViewCanScroll)
{
    const struct {
        double begin, end, view, min, max, expected;
    } cases[] = {
        {800, 960, 600, 0, 2000, 580}, // centred
        {0, 160, 600, 0, 2000, 0}, // near the start: as far as it goes
        {2400, 2560, 600, 0, 2000, 2000}, // near the end
        {100, 260, 600, -14, 2000, -14}, // a leading margin
        {100, 260, 600, 0, -10, 0}, // content shorter than the view
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(centredScrollPosition(c.begin, c.end, c.view, c.min, c.max), c.expected) << c.begin;
}

TEST(AsyncListShown, DataStaysOverRefreshesAndFailures)
{
    const struct {
        bool loading, error, data;
        AsyncList::Shown shown;
        bool errorReplacesData = false;
    } cases[] = {
        {true, false, false, AsyncList::Loading}, // first load
        {true, false, true, AsyncList::Data}, // a refresh keeps the data, no spinner
        {false, true, false, AsyncList::Error},
        {true, true, false, AsyncList::Error}, // retrying shows the error until an answer
        {false, true, true, AsyncList::Data}, // a failed refresh keeps the data
        {false, false, false, AsyncList::Data}, // loaded and empty
        {false, false, true, AsyncList::Data},
        // A page whose failure must be seen: it takes the data's place.
        {false, true, true, AsyncList::Error, true},
        {true, true, true, AsyncList::Error, true}, // until a retry answers
        {true, false, true, AsyncList::Data, true}, // a reload still keeps the data
        {true, false, false, AsyncList::Loading, true},
        {false, false, true, AsyncList::Data, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsyncList::shown(c.loading, c.error, c.data, c.errorReplacesData), c.shown)
            << c.loading << c.error << c.data << c.errorReplacesData;
}

TEST(NetworkImageSource, OnlyHttpAndHttpsWithAHost)
{
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://image.tmdb.org/t/p/w342/a.jpg", true},
        {"http://127.0.0.1:8080/posters/1.jpg", true},
        {"HTTPS://EXAMPLE.ORG/a.png", true},
        {"file:///etc/passwd", false},
        {"qrc:/Velmora/assets/logo.png", false},
        {"data:image/png;base64,AAAA", false},
        {"ftp://example.org/a.png", false},
        {"/posters/1.jpg", false},
        {"", false},
        {"https:///nohost.png", false},
        {"image://provider/1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNetworkImageSource(QUrl(QString::fromUtf8(c.url))), c.accepted) << c.url;
}

TEST(NetworkImageSize, DecodedAtTheShownSizeButNeverAboveItsOwn)
{
    const struct {
        const char* name;
        QSize original, box;
        bool crop;
        QSize decoded;
    } cases[] = {
        {"large poster cropped to a card", {500, 750}, {160, 240}, true, {160, 240}},
        {"wide image cropped to a tall card covers it", {1000, 500}, {160, 240}, true, {480, 240}},
        {"wide image fitted in a tall card", {1000, 500}, {160, 240}, false, {160, 80}},
        {"small poster in a large hero keeps its size", {300, 450}, {922, 600}, true, {300, 450}},
        {"small image fitted in a large box keeps its size", {300, 450}, {1920, 1080}, false, {300, 450}},
        {"only a width given", {1000, 500}, {250, 0}, true, {250, 125}},
        {"no box keeps its size", {300, 450}, {0, 0}, true, {300, 450}},
        {"unreadable size left to the reader", {}, {160, 240}, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedImageSize(c.original, c.box, c.crop), c.decoded) << c.name;
}
