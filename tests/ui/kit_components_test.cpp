// The shared components in real windows: rows and grids over a model updated
// in place, the text field with the navigator, the network image's sources,
// the three states of an async list, the bottom sheet and the pop-up menu.
#include "qml_view.h"
#include "scoped_env.h"
#include "scripted_server.h"
#include "widgets/network_image.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickAsyncImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QRunnable>
#include <QSGTexture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using velmora::test::QmlView;

namespace {

// A list of records with an id, changed in place as the bridge models do.
class RecordModel : public QAbstractListModel {
public:
    // Delegates reach these roles through the names that roleNames gives them, as model.id and
    // model.title. Counting from Qt::UserRole + 1 keeps them clear of the roles Qt defines for
    // itself.
    enum Roles { IdRole = Qt::UserRole + 1, TitleRole };
    // Fills the list with records "i0" to "i(count-1)", titled "Titre 0" and so on. The ids end up
    // in the tiles' object names, so record 8 of the row is the item "row_i8".
    explicit RecordModel(int count)
    {
        for (int i = 0; i < count; ++i)
            rows_.append({QStringLiteral("i%1").arg(i), QStringLiteral("Titre %1").arg(i)});
    }
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    // The index must be a valid one, since at() does not accept a row outside the list. A role
    // other than the two above gives an empty QVariant.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto& r = rows_.at(index.row());
        return role == IdRole ? QVariant(r.first) : role == TitleRole ? QVariant(r.second) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{IdRole, "id"}, {TitleRole, "title"}}; }
    // Puts one record in front of position `at`, with the id serving as title too; `at` may run
    // from 0 to rowCount(). The change to rows_ must lie between the begin and end calls, because
    // attached views adjust their indexes from that pair instead of starting again as they would
    // after a reset.
    void insertAt(int at, const QString& id)
    {
        beginInsertRows({}, at, at);
        rows_.insert(at, {id, id});
        endInsertRows();
    }
    // Takes out the record at `at`, which must exist. As in insertAt, the begin and end calls
    // enclose the change so that the views drop one tile and keep the others.
    void removeAt(int at)
    {
        beginRemoveRows({}, at, at);
        rows_.removeAt(at);
        endRemoveRows();
    }
    // Changes the title in place and names TitleRole alone in the signal, so a tile showing this
    // record has its title binding updated while the tile itself stays. The id, and with it the
    // object name, does not change.
    void retitle(int at, const QString& title)
    {
        rows_[at].second = title;
        emit dataChanged(index(at), index(at), {TitleRole});
    }

private:
    QList<QPair<QString, QString>> rows_;
};

// Object names are built from the record's id and not from its index, so a name still means the
// same record after rows were added in front of it. Each tile also repeats its title as a
// property, which lets the test read it without looking for the Text inside.
const QByteArray kRowAndGrid = R"(
import QtQuick
import Velmora
FocusRegion {
    property alias row: row
    property alias grid: grid
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppRow {
        id: row
        objectName: "row"
        x: 20; y: 20; width: 900; height: 100 + 2 * inset
        delegate: TvFocusable {
            id: t
            objectName: "row_" + model.id
            property string title: model.title
            y: ListView.view.inset
            width: 160; height: 100
            Rectangle { anchors.fill: parent; radius: 8; color: t.active ? Theme.container : Theme.raised }
            Text { anchors.centerIn: parent; text: t.title; color: Theme.text; textFormat: Text.PlainText }
        }
    }
    AppGrid {
        id: grid
        objectName: "grid"
        x: 20; y: 200; width: 600; height: 500
        tileHeight: 100
        clip: true
        delegate: TvFocusable {
            id: g
            objectName: "grid_" + model.id
            property string title: model.title
            width: grid.cellWidth - 16; height: 100
            Rectangle { anchors.fill: parent; radius: 8; color: g.active ? Theme.container : Theme.raised }
            Text { anchors.centerIn: parent; text: g.title; color: Theme.text; textFormat: Text.PlainText }
        }
    }
}
)";

} // namespace

// Runs the same refresh over a row and a grid: walk to a tile by keys, remember the item and its
// place, change the model through its row signals, then ask whether the very same item still has
// the focus. A reset of the model or a rebuilt delegate would fail here even if a tile with the
// right name were focused.
TEST(KitRowsAndGrids, AnInPlaceRefreshKeepsFocusAndScroll)
{
    auto view = QmlView::fromSource(kRowAndGrid);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    auto* row = view->root()->property("row").value<QQuickItem*>();
    auto* grid = view->root()->property("grid").value<QQuickItem*>();
    RecordModel rowModel(30), gridModel(30);
    // The QML property takes a model object, so the pointer is wrapped as QObject* in a QVariant.
    // The settle below gives the views time to make their tiles before find() looks for them.
    row->setProperty("model", QVariant::fromValue<QObject*>(&rowModel));
    grid->setProperty("model", QVariant::fromValue<QObject*>(&gridModel));
    view->settle(100);

    // 600 px: four columns (the results grid rule), so tiles 0–3 are the first row.
    EXPECT_EQ(grid->property("columns").toInt(), 4);
    // isFirstRow is a function written in QML without types, so both its argument and its result
    // travel as QVariant. Index 3 is the edge case: with four columns it is the last tile of the
    // first row.
    QVariant first;
    QMetaObject::invokeMethod(grid, "isFirstRow", Q_RETURN_ARG(QVariant, first), Q_ARG(QVariant, 3));
    EXPECT_TRUE(first.toBool());

    // One walk to check. The keys lead from tile 0 to focusedId: eight steps right reach i8 in the
    // row, while in the grid three steps down over four columns reach 12 and one step right
    // reaches 13.
    struct Case {
        const char* name;
        RecordModel* model;
        QQuickItem* view;
        QString focusedId;
        QList<int> keys;
    };
    const Case cases[] = {
        {"row", &rowModel, row, "row_i8",
            {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                Qt::Key_Right, Qt::Key_Right}},
        {"grid", &gridModel, grid, "grid_i13", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}},
    };
    for (const Case& c : cases) {
        // Both cases start from their own record i0. The second one needs this, as the focus is
        // still in the row when the grid's turn comes.
        view->find(QString::fromLatin1(c.name) + "_i0")->forceActiveFocus(Qt::TabFocusReason);
        view->keys(c.keys);
        ASSERT_EQ(view->focusedName(), c.focusedId) << c.name;
        view->settle(400); // the centring scroll ends
        // The item's address and its place in the scene are both taken after the scroll has ended.
        // Taken earlier, the rest of the scroll would look like a shift caused by the refresh.
        QQuickItem* focused = view->focused();
        const QPointF place = focused->mapToScene(QPointF(0, 0));
        if (QLatin1String(c.name) == QLatin1String("row"))
            view->screenshot("kit_row_before_refresh");

        // A refresh: two new records in front, the last one gone, the focused one retitled.
        const int at = c.focusedId.mid(c.focusedId.indexOf("_i") + 2).toInt();
        c.model->insertAt(0, "new1");
        c.model->insertAt(0, "new2");
        // The list holds 32 records at this point, so this takes out index 31, the former i29.
        // That is far from the focused record in both cases.
        c.model->removeAt(c.model->rowCount() - 1);
        // The two records put in front moved the focused one by two, so record i8 now stands at
        // index 10. Retitling before the insertions would need the plain index.
        c.model->retitle(at + 2, "Titre changé");
        view->settle(300);

        // Compares addresses and not names: a tile destroyed and made again for the same record
        // would carry the same name but be another item.
        EXPECT_EQ(view->focused(), focused) << c.name << ": the same tile keeps the focus";
        EXPECT_EQ(view->focusedName(), c.focusedId) << c.name;
        EXPECT_EQ(focused->property("title").toString(), "Titre changé") << c.name;
        // The place is compared in the row alone. In the grid two more records in front move i13
        // from index 13 to 15, which is another column, so its tile has to move.
        if (QLatin1String(c.name) == QLatin1String("row")) {
            // Records added before it leave the focused tile where it was.
            const QPointF now = focused->mapToScene(QPointF(0, 0));
            EXPECT_NEAR(now.x(), place.x(), 1.0) << c.name;
            EXPECT_NEAR(now.y(), place.y(), 1.0) << c.name;
        }
        // The arrows still go on from there (in the grid it is now in the last column).
        view->key(Qt::Key_Left);
        // It is enough that the focus left the tile. In the grid index 15 is column 3 of 0 to 3,
        // so Left has a neighbour to go to.
        EXPECT_NE(view->focused(), focused) << c.name;
    }
}

// The field keeps Left and Right for its caret, even at both ends of the text where the caret
// cannot move, although a button stands to its right. Down and Tab hand the focus on, and Up from
// the button below brings it back.
TEST(KitTextField, ArrowsMoveTheCaretAndDownOrTabLeaves)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppTextField { objectName: "field"; x: 40; y: 40; width: 400; text: "abc"; Component.onCompleted: forceActiveFocus() }
    AppButton { objectName: "below"; x: 40; y: 140; text: "Rechercher" }
    AppButton { objectName: "beside"; x: 480; y: 40; text: "Effacer" }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "field"; }, 3000));
    QQuickItem* field = view->find("field");
    // Puts the caret behind the last letter of "abc", so that the first step below tests Right at
    // the very end, where a field that passed the key on would lose the focus to "beside".
    field->setProperty("cursorPosition", 3);
    // The steps build on one another: each row gives the key, then the focused item and the caret
    // position expected after it. Reordering them changes the expected positions.
    const struct {
        int key;
        const char* focused;
        int cursor;
    } steps[] = {
        {Qt::Key_Right, "field", 3}, // at the end: stays in the field
        {Qt::Key_Left, "field", 2},
        {Qt::Key_Left, "field", 1},
        {Qt::Key_Left, "field", 0},
        {Qt::Key_Left, "field", 0}, // at the start: stays too
        {Qt::Key_Right, "field", 1},
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName(), s.focused) << s.key;
        EXPECT_EQ(field->property("cursorPosition").toInt(), s.cursor) << s.key;
    }
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "below");
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "field");
    // Only leaving the field is required; which of the two buttons Tab picks is left open.
    view->key(Qt::Key_Tab);
    EXPECT_NE(view->focusedName(), "field");
}

namespace {

// Encodes a one-coloured picture in memory, so the tests need no image files. The buffer has to be
// open for writing before save() is given it, and it writes straight into `bytes`, which is what
// the caller gets.
QByteArray pngOf(int width, int height, QColor colour = QColor(0x33, 0x66, 0x99))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One network poster, 160×240, on the page's background.
const QByteArray kPosterScene = R"(
import QtQuick
import Velmora
Rectangle {
    color: Theme.background
    NetworkImage { objectName: "poster"; x: 20; y: 20; width: 160; height: 240 }
}
)";

} // namespace

TEST(KitCheckBox, TheKeyboardReachesAndTogglesIt)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "before"; x: 40; y: 40; text: "Avant"; Component.onCompleted: forceActiveFocus() }
    AppCheckBox { objectName: "box"; x: 40; y: 120; text: "Annonce importante" }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "before"; }, 3000));
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "box");
    QQuickItem* box = view->find("box");
    for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // Reads the state before each key and expects the opposite after it. The keys share one
        // box, so a fixed expected value would depend on their order; a key that toggled twice
        // would also be caught, as it would end where it began.
        const bool was = box->property("checked").toBool();
        view->key(key);
        EXPECT_NE(box->property("checked").toBool(), was) << key;
        EXPECT_EQ(view->focusedName(), "box") << key;
    }
    view->screenshot("kit_check_box");
}

// Gives one poster five kinds of address, in a new view each time. The inner image named
// "networkImage" shows what reached the QML engine, and showingImage and the placeholder show what
// the person sees.
TEST(KitNetworkImage, OnlyHttpSourcesLoadAndFailuresShowThePlaceholder)
{
    velmora::test::ScriptedServer server;
    const QByteArray png = pngOf(500, 750);
    server.on("GET", "/poster.png", velmora::test::Reply::bytes(200, png.toStdString(), "image/png"));
    QTemporaryDir dir;
    const QString local = dir.filePath("poster.png");
    QImage(50, 75, QImage::Format_RGB32).save(local);

    // The file and qrc rows are refused because of their scheme, the last two fail after an
    // attempt to load. `shown` tells which half of the loop body judges the row.
    const struct {
        const char* name;
        QString source;
        bool shown;
    } cases[] = {
        {"http", server.url("/poster.png"), true},
        {"file", QUrl::fromLocalFile(local).toString(), false},
        {"qrc", "qrc:/Velmora/AppRoot.qml", false},
        {"failed load", server.url("/missing.png"), false},
        {"nothing listens", "http://127.0.0.1:1/poster.png", false},
    };
    for (const auto& c : cases) {
        auto view = QmlView::fromSource(kPosterScene);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        QQuickItem* poster = view->find("poster");
        poster->setProperty("source", QUrl(c.source));
        QQuickItem* image = view->find("networkImage");
        QQuickItem* placeholder = view->find("imagePlaceholder");
        if (c.shown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return poster->property("showingImage").toBool(); }, 5000))
                << c.name;
            EXPECT_FALSE(placeholder->isVisible()) << c.name;
            // Decoded at the size shown, not at the file's 500×750.
            EXPECT_EQ(image->property("sourceSize").toSize(), QSize(160, 240)) << c.name;
            // The implicit width comes from the decoded picture, so it proves that the 500 pixel
            // wide original was really reduced, where sourceSize above shows just what was asked
            // for.
            EXPECT_LE(image->implicitWidth(), 160) << c.name;
            view->screenshot("kit_network_image");
        } else {
            // A pause comes first because "not loading" is also true before a load has begun.
            // Without it the checks below could pass on an image that has not tried yet.
            QTest::qWait(c.source.startsWith("http") ? 500 : 100);
            EXPECT_TRUE(QTest::qWaitFor([&] { return image->property("status").toInt() != 2; }, 5000))
                << c.name; // no longer loading
            EXPECT_FALSE(poster->property("showingImage").toBool()) << c.name;
            EXPECT_TRUE(placeholder->isVisible()) << c.name;
        }
        if (!c.source.startsWith("http")) {
            // An unloaded picture alone would not tell a refusal from a failed read. An empty
            // source on the inner image shows that the file or qrc address was stopped before it.
            EXPECT_TRUE(image->property("source").toUrl().isEmpty())
                << c.name << ": never handed to the engine";
        }
    }
}

namespace {

// A row of NetworkImages named "poster0" onwards.
std::unique_ptr<QmlView> posterRow(int count)
{
    // The posters start without a source; each test sets the sources itself, and so decides in
    // which order the requests go out. %1 becomes the number of posters.
    auto view = QmlView::fromSource(QStringLiteral(R"(
import QtQuick
import Velmora
Rectangle {
    color: Theme.background
    width: 1300; height: 300
    Row {
        Repeater {
            model: %1
            NetworkImage { objectName: "poster" + index; width: 100; height: 150 }
        }
    }
}
)")
                                        .arg(count)
                                        .toUtf8());
    return view;
}

// The image limit for one test.
struct ImageLimit {
    // Sets the limit through a free function, so it holds for more than one view. The destructor
    // puts back a fixed 20 s and not the value found before. Declared ahead of the server and the
    // view in each test, it is destroyed after them, so the short limit holds as long as they
    // live.
    explicit ImageLimit(std::chrono::milliseconds limit) { velmora::setImageReceiveTimeout(limit); }
    ~ImageLimit() { velmora::setImageReceiveTimeout(std::chrono::milliseconds(20'000)); }
};

} // namespace

// Fills the connections with requests that hang, changes the script so that the same paths answer,
// then asks for one more picture. That picture can load once a hanging request is dropped, and the
// dropped ones must come back by themselves, with no source set again.
TEST(KitNetworkImage, AHostThatStallsIsGivenUpItsNextImageLoadsAndTheGivenUpAreAskedAgain)
{
    // Six posters take every connection Qt opens to the host, which accepts
    // and never answers; a seventh from the same host comes afterwards.
    ImageLimit limit(std::chrono::milliseconds(1500));
    velmora::test::ScriptedServer server;
    constexpr int stalled = 6;
    const std::string png = pngOf(100, 150).toStdString();
    for (int i = 0; i < stalled; ++i)
        server.on("GET", "/stall/" + std::to_string(i) + ".png", velmora::test::Reply::stall());
    server.on("GET", "/later.png", velmora::test::Reply::bytes(200, png, "image/png"));
    auto view = posterRow(stalled + 1);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    std::vector<QQuickItem*> posters;
    for (int i = 0; i <= stalled; ++i) {
        posters.push_back(view->find(QStringLiteral("poster%1").arg(i)));
        ASSERT_TRUE(posters.back()) << i;
    }
    for (int i = 0; i < stalled; ++i)
        posters[i]->setProperty("source", QUrl(server.url(QStringLiteral("/stall/%1.png").arg(i))));
    // All six requests must have arrived before the script changes below. One that came later
    // would get the picture at once, would not need a second attempt and would make the final
    // count too small.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == std::size_t(stalled); }, 5000));
    for (int i = 0; i < stalled; ++i) {
        // Waiting for a silent host counts as loading, and the placeholder already stands in for
        // the picture during that time.
        EXPECT_EQ(posters[i]->property("status").toInt(), 2) << i; // Image.Loading
        EXPECT_TRUE(velmora::test::findIn(posters[i], QStringLiteral("imagePlaceholder"))->isVisible()) << i;
    }
    // The host answers from now on.
    for (int i = 0; i < stalled; ++i)
        server.on("GET", "/stall/" + std::to_string(i) + ".png",
            velmora::test::Reply::bytes(200, png, "image/png"));
    // Given up: the connections are free again for the seventh.
    posters[stalled]->setProperty("source", QUrl(server.url(QStringLiteral("/later.png"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return posters[stalled]->property("showingImage").toBool(); }, 10000));
    // And the posters still shown are asked once more, and load.
    for (int i = 0; i < stalled; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return posters[i]->property("showingImage").toBool(); }, 10000))
            << i;
    // Six requests that hung, one for the later picture and six repeats make 2 * 6 + 1 = 13. A
    // higher number would mean that a poster was asked a third time.
    EXPECT_EQ(server.requestCount(), std::size_t(2 * stalled + 1));
    view->screenshot("kit_network_image_stalled_host");
}

// A slow but working host: more posters than Qt's six connections, each
// answered a while after it is sent. The ones waiting for a connection are
// not charged that wait: every poster loads, each asked once.
TEST(KitNetworkImage, PostersQueuedBehindASlowHostAllLoad)
{
    // Answered 2 s after being sent, well within the 5 s limit; the last one
    // waits for two rounds of six, so it is answered 6 s after it was made.
    ImageLimit limit(std::chrono::milliseconds(5000));
    velmora::test::ScriptedServer server;
    // Thirteen is two full rounds of six and one more. Posters 0 to 5 are answered after about 2
    // s, 6 to 11 after 4 s and poster 12 after 6 s, which is past the 5 s limit if its waiting
    // time were counted.
    constexpr int count = 13;
    const std::string png = pngOf(100, 150).toStdString();
    for (int i = 0; i < count; ++i) {
        server.on("GET", "/slow/" + std::to_string(i) + ".png",
            velmora::test::Reply::bytes(200, png, "image/png").after(std::chrono::milliseconds(2000)));
    }
    auto view = posterRow(count);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    std::vector<QQuickItem*> posters;
    for (int i = 0; i < count; ++i) {
        posters.push_back(view->find(QStringLiteral("poster%1").arg(i)));
        posters.back()->setProperty("source", QUrl(server.url(QStringLiteral("/slow/%1.png").arg(i))));
    }
    // The wait applies to each poster in turn and is far longer than the 6 s the whole row needs,
    // so a slow machine does not fail the test.
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return posters[i]->property("showingImage").toBool(); }, 30000))
            << i;
    // A poster given up and asked again might still load in the end, so the pictures alone do not
    // prove the rule. The count does: one repeat would make it 14.
    EXPECT_EQ(server.requestCount(), std::size_t(count)) << "none given up and asked again";
}

// A host that sends a byte now and then holds its six connections only for
// the whole-answer limit: a seventh poster of that host is asked and loads.
TEST(KitNetworkImage, AHostThatTricklesIsGivenUpAndItsNextImageLoads)
{
    // The pieces come 200 ms apart, well under these 1500 ms. A limit that started again with
    // every piece received would not end such an answer, so this test needs the limit on the
    // answer as a whole.
    ImageLimit limit(std::chrono::milliseconds(1500));
    velmora::test::ScriptedServer server;
    constexpr int trickling = 6;
    const std::string png = pngOf(100, 150).toStdString();
    for (int i = 0; i < trickling; ++i) {
        server.on("GET", "/trickle/" + std::to_string(i) + ".png",
            velmora::test::Reply::trickle(200, png, std::chrono::milliseconds(200), "image/png"));
    }
    server.on("GET", "/later.png", velmora::test::Reply::bytes(200, png, "image/png"));
    auto view = posterRow(trickling + 1);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    std::vector<QQuickItem*> posters;
    for (int i = 0; i <= trickling; ++i)
        posters.push_back(view->find(QStringLiteral("poster%1").arg(i)));
    for (int i = 0; i < trickling; ++i)
        posters[i]->setProperty("source", QUrl(server.url(QStringLiteral("/trickle/%1.png").arg(i))));
    // The seventh poster gets its source after the six trickling requests have reached the server,
    // so it has to wait for one of their connections to be released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == std::size_t(trickling); }, 5000));
    posters[trickling]->setProperty("source", QUrl(server.url(QStringLiteral("/later.png"))));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return posters[trickling]->property("showingImage").toBool(); }, 10000));
    // Asked once more, still trickling: given up for good, the placeholder stays.
    for (int i = 0; i < trickling; ++i) {
        // Status 3 is Image.Error. Unlike the stalled host above, this one goes on trickling at
        // the second attempt, so these posters have to end in the error state with the placeholder
        // in view.
        EXPECT_TRUE(QTest::qWaitFor([&] { return posters[i]->property("status").toInt() == 3; }, 15000)) << i;
        EXPECT_TRUE(velmora::test::findIn(posters[i], QStringLiteral("imagePlaceholder"))->isVisible()) << i;
    }
    // Six first attempts, the later picture and six second attempts make 13, which shows that
    // there is no third attempt.
    EXPECT_EQ(server.requestCount(), std::size_t(2 * trickling + 1));
}

// A NetworkImage named "picture" in a box of the given size, with the small
// picture and an answer far too large for one served beside it.
class KitNetworkImageDecode : public ::testing::Test {
protected:
    // The large answer starts with a complete 10×10 PNG and goes on with 40 << 20 = 41,943,040
    // filler bytes. Its beginning is a proper picture, so the test turns on the size of the answer
    // and not on broken image data.
    void SetUp() override
    {
        server.on("GET", "/small.png",
            velmora::test::Reply::bytes(200, pngOf(100, 150).toStdString(), "image/png"));
        server.on("GET", "/huge.png",
            velmora::test::Reply::bytes(
                200, pngOf(10, 10).toStdString() + std::string(40 << 20, '\0'), "image/png"));
    }
    // Replaces the fixture's view by one with a single picture of the given size. A function that
    // returns a value cannot use ASSERT, so a failed load is just recorded here and the callers
    // check the returned pointer themselves.
    QQuickItem* show(int width, int height)
    {
        view = QmlView::fromSource(QStringLiteral(R"(
import QtQuick
import Velmora
Rectangle {
    color: Theme.background
    NetworkImage { objectName: "picture"; width: %1; height: %2 }
}
)")
                                       .arg(width)
                                       .arg(height)
                                       .toUtf8());
        EXPECT_TRUE(view->ok()) << view->errors().toStdString();
        return view->find("picture");
    }

    // Members are destroyed in reverse order, so the view and its pictures go before the server
    // they load from.
    velmora::test::ScriptedServer server;
    std::unique_ptr<QmlView> view;
};

// The box asks for 600×400, the file has 100×150. Enlarging while decoding would cost 600 * 400 *
// 4 = 960,000 bytes in place of 60,000 and add no detail, so the implicit size must stay the
// file's while the item still fills its box.
TEST_F(KitNetworkImageDecode, ASmallPictureInALargeBoxIsNotDecodedLarger)
{
    QQuickItem* hero = show(600, 400);
    ASSERT_TRUE(hero);
    hero->setProperty("source", QUrl(server.url("/small.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hero->property("showingImage").toBool(); }, 5000));
    QQuickItem* image = view->find("networkImage");
    EXPECT_EQ(QSizeF(image->implicitWidth(), image->implicitHeight()), QSizeF(100, 150));
    EXPECT_EQ(image->size(), QSizeF(600, 400)) << "still drawn over the whole box";
    view->screenshot("kit_network_image_small");
}

// A card made again as a row scrolls back (here: its loader turned off and
// on) shows its poster at once, from the pictures Qt keeps, without another
// request; another size is another picture. The address is this run's own, so
// nothing another test left in Qt's one pixmap cache or in the disk cache can
// answer it.
TEST_F(KitNetworkImageDecode, APictureShownAgainComesBackAtOnce)
{
    const std::string path =
        "/again-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".png";
    server.on("GET", path, velmora::test::Reply::bytes(200, pngOf(100, 150).toStdString(), "image/png"));
    view = QmlView::fromSource(R"(
import QtQuick
import Velmora
Rectangle {
    id: scene
    color: Theme.background
    property url source
    property int size: 160
    Loader {
        objectName: "card"
        active: false
        sourceComponent: NetworkImage {
            objectName: "picture"; width: scene.size; height: scene.size * 1.5; source: scene.source
        }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* card = view->find("card");
    // The address is set while the loader is still off, so the picture is created with its source
    // already bound. That is the situation of a card made again, which the loop below repeats.
    view->root()->setProperty("source", QUrl(server.url(QString::fromStdString(path))));
    card->setProperty("active", true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->find("picture") && view->find("picture")->property("showingImage").toBool(); },
        5000));
    // Counts the requests for this path alone, each match adding 1, so that other traffic to the
    // server would not change the result.
    const auto asked = [&] {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    };
    ASSERT_EQ(asked(), 1);
    for (int again = 0; again < 3; ++again) {
        // The item does not have to vanish in the same moment the loader is turned off, hence the
        // wait. Going on too early could find the old picture and prove nothing about the cache.
        card->setProperty("active", false);
        // The card and its picture gone: only the cache holds the poster.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->find("picture"); }, 5000)) << again;
        card->setProperty("active", true); // made at once, without a turn of the event loop
        QQuickItem* picture = view->find("picture");
        ASSERT_TRUE(picture);
        // Checked directly, with no qWaitFor: a picture that needed even one turn of the event
        // loop would show the placeholder for a moment, which is the flicker this test rules out.
        EXPECT_TRUE(picture->property("showingImage").toBool()) << again;
        EXPECT_FALSE(view->find("imagePlaceholder")->isVisible()) << again;
    }
    EXPECT_EQ(asked(), 1);
    // The scene derives the height from the size, so 100 gives a box of 100×150, and the source
    // size checked below must follow it and not stay at 160×240.
    view->root()->setProperty("size", 100);
    QQuickItem* smaller = view->find("picture");
    ASSERT_TRUE(QTest::qWaitFor([&] { return smaller->property("showingImage").toBool(); }, 5000));
    EXPECT_EQ(view->find("networkImage")->property("sourceSize").toSize(), QSize(100, 150));
}

TEST_F(KitNetworkImageDecode, AnAnswerTooLargeForAnImageShowsThePlaceholder)
{
    QQuickItem* poster = show(160, 240);
    ASSERT_TRUE(poster);
    poster->setProperty("source", QUrl(server.url("/huge.png")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return poster->property("status").toInt() == 3; }, 10000)); // Image.Error
    // The same item is then given a good address: an error must not stick to the NetworkImage and
    // block what it shows next.
    EXPECT_TRUE(view->find("imagePlaceholder")->isVisible());
    // The next picture still loads.
    poster->setProperty("source", QUrl(server.url("/small.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return poster->property("showingImage").toBool(); }, 5000));
}

// Whether the window shows red in the middle of the item, read back from it.
static bool redAt(QQuickWindow& window, QQuickItem& item)
{
    // Reads the pixels that were really drawn. A property such as showingImage can be true while
    // the texture behind it is missing or black.
    const QImage frame = window.grabWindow();
    // The item's centre is in logical units and the grabbed frame in device pixels, hence the
    // ratio. The poster at (20, 20) sized 160×240 has its centre at (100, 140), which is pixel
    // (200, 280) at a ratio of 2.
    const QPoint centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
    const QColor pixel = frame.pixelColor(centre * frame.devicePixelRatio());
    return pixel.red() > 200 && pixel.green() < 50 && pixel.blue() < 50;
}

// Network images trust what the HTTP session trusts: the system's
// authorities, and the development authority for the overridden addresses
// only, not past a redirect that leaves them. Two HTTPS servers whose
// certificates the test authority signed; only the first is the override.
TEST(KitNetworkImage, TheDevelopmentAuthorityCountsForTheOverriddenAddressOnly)
{
    using velmora::test::Reply;
    using velmora::test::ScopedEnv;
    const auto override = velmora::test::ScriptedServer::withTls();
    const auto other = velmora::test::ScriptedServer::withTls();
    const std::string red = pngOf(300, 450, Qt::red).toStdString();
    // A path per case: the disk cache would otherwise answer a later one.
    for (const char* path : {"/a.png", "/b.png", "/c.png", "/d.png"}) {
        override->on("GET", path, Reply::bytes(200, red, "image/png"));
        other->on("GET", path, Reply::bytes(200, red, "image/png"));
    }
    // Both redirects start at the overridden server and differ in where they end: /b.png on the
    // same server, /c.png on the other one. The trust decision therefore has to be made again for
    // the address a redirect leads to.
    override->on("GET", "/within", Reply::redirect(302, override->url("/b.png").toStdString()));
    override->on("GET", "/away", Reply::redirect(302, other->url("/c.png").toStdString()));
    // Holds the development authority's file for the whole test, including the last case. That
    // case has the same server and the same authority but no override, so it shows that naming the
    // file does not by itself extend the trust.
    const ScopedEnv ca("VELMORA_DEV_CA_FILE", velmora::test::testCaFile());
    const ScopedEnv portal("VELMORA_PORTAL_URL", QString());

    const struct {
        const char* name;
        QString source;
        bool overridden; // the first server is the catalog's address
        bool drawn;
    } cases[] = {
        {"the overridden address", override->url("/a.png"), true, true},
        {"a redirect within it", override->url("/within"), true, true},
        {"another server", other->url("/a.png"), true, false},
        {"a redirect to another server", override->url("/away"), true, false},
        {"no override", override->url("/d.png"), false, false},
    };
    for (const auto& c : cases) {
        // Set anew for each case and before the view is made, so that the case's view finds the
        // right address from its start. It is declared before the view and so outlives it.
        const ScopedEnv catalog("VELMORA_CATALOG_URL", c.overridden ? override->baseUrl() : QString());
        auto view = QmlView::fromSource(kPosterScene);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        QQuickWindow& window = *view->window();
        QQuickItem* poster = view->find("poster");
        poster->setProperty("source", QUrl(c.source));
        QQuickItem* image = view->find("networkImage");
        if (c.drawn) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return redAt(window, *poster); }, 10000)) << c.name;
            view->screenshot("kit_network_image_trusted");
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return image->property("status").toInt() == 3; }, 10000))
                << c.name; // Image.Error
            EXPECT_TRUE(view->find("imagePlaceholder")->isVisible()) << c.name;
            EXPECT_FALSE(redAt(window, *poster)) << c.name;
        }
    }
    // Two of the cases lead to the other server, one directly and one by redirect. The certificate
    // must be refused before any HTTP is sent, so the server counts nothing; an error after a
    // request would give the same placeholder but fail here.
    EXPECT_EQ(other->requestCount(), 0u) << "no handshake to the other server ends in a request";
}

// The picture's own pixels must come back whenever the scene graph makes its
// texture again: a red poster, read back from the window.
class KitNetworkImageRedraw : public ::testing::Test {
protected:
    // The picture is 300×450, the same 2:3 shape as the 160×240 poster, and red all over, so the
    // middle pixel that redAt reads must be red.
    void SetUp() override
    {
        server.on("GET", "/red.png",
            velmora::test::Reply::bytes(200, pngOf(300, 450, Qt::red).toStdString(), "image/png"));
    }

    velmora::test::ScriptedServer server;
};

TEST_F(KitNetworkImageRedraw, APosterStillShowsWhenTheSceneGraphIsRebuiltOrInAnotherWindow)
{
    auto view = QmlView::fromSource(kPosterScene);
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickWindow& window = *view->window();
    QQuickItem* poster = view->find("poster");
    poster->setProperty("source", QUrl(server.url("/red.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return poster->property("showingImage").toBool(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return redAt(window, *poster); }, 5000));

    // Hidden and shown with nothing kept: a new scene graph.
    window.setPersistentSceneGraph(false);
    window.setPersistentGraphics(false);
    window.hide();
    window.releaseResources();
    QTest::qWait(100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The source is not set again after the window returns, so the red must come from what the
    // image still holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return redAt(window, *poster); }, 5000)) << "after hide and show";
    view->screenshot("kit_network_image_redrawn");

    // Moved to a second window, which makes its own texture.
    QQuickWindow second;
    second.resize(400, 400);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    poster->setParentItem(second.contentItem());
    EXPECT_TRUE(QTest::qWaitFor([&] { return redAt(second, *poster); }, 5000)) << "in a second window";
    // Goes back to the first window before `second` leaves its scope, so that no item of the view
    // is left in the scene of a window being destroyed.
    poster->setParentItem(window.contentItem());
}

// A large photograph-like original (noise around a red middle), which weighs
// more encoded than decoded at a poster's size.
QByteArray noisyJpegWithRedMiddle(int width, int height)
{
    // The fixed seed gives the same noise on each run, and noise compresses badly, which keeps the
    // file large. The mask makes each random pixel opaque.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000);
    // The painter is a temporary, so painting has ended before the image is saved. For 900×1350
    // the red runs from (300, 450) to (600, 900); reduced to 100×150 it still covers the middle
    // point (50, 75).
    QPainter(&image).fillRect(width / 3, height / 3, width / 3, height / 3, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Asks the image provider directly, without a QML item, so that one texture factory can be made to
// give its texture twice and its picture afterwards. A factory that let go of its pixels after the
// first texture would fail on the second or on image().
TEST_F(KitNetworkImageRedraw, TheFactoryStillGivesThePictureAfterItsTextureWasMade)
{
    server.on("GET", "/large.jpg",
        velmora::test::Reply::bytes(200, noisyJpegWithRedMiddle(900, 1350).toStdString(), "image/jpeg"));
    auto view = QmlView::fromSource(R"(
import QtQuick
Item {}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickWindow& window = *view->window();
    // Render jobs and textures need the window's scene graph, which is set up some time after the
    // window appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSceneGraphInitialized(); }, 5000));
    auto* provider = dynamic_cast<QQuickAsyncImageProvider*>(view->engine().imageProvider("netimage"));
    ASSERT_NE(provider, nullptr);

    // Wraps a function as the QRunnable that scheduleRenderJob expects. The window takes ownership
    // of the job and deletes it, hence the plain `new` below.
    class Job : public QRunnable {
    public:
        explicit Job(std::function<void()> run)
            : run_(std::move(run))
        { }
        void run() override { run_(); }

    private:
        std::function<void()> run_;
    };
    for (const char* path : {"/red.png", "/large.jpg"}) {
        // The HTTP address is turned into an image: address for the provider. Its path begins with
        // a slash that is not part of the id, so mid(1) cuts it off, as the engine does before it
        // calls a provider.
        const QUrl address = velmora::NetworkImages().providerSource(QUrl(server.url(path)), true);
        ASSERT_EQ(address.scheme(), "image");
        std::unique_ptr<QQuickImageResponse> response(
            provider->requestImageResponse(address.path().mid(1), QSize(100, 150)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        ASSERT_TRUE(finished.wait(5000)) << path;
        ASSERT_TRUE(response->errorString().isEmpty()) << response->errorString().toStdString();
        // textureFactory() hands the factory over to the caller, so it is held by its own pointer,
        // separate from the response.
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        ASSERT_NE(factory, nullptr) << path;
        EXPECT_EQ(factory->textureSize(), QSize(100, 150)) << path;
        // Four bytes for each pixel of the reduced picture: 100 * 150 * 4 = 60,000. For the large
        // photograph this shows that the factory reports the decoded size and not that of the
        // file.
        EXPECT_EQ(factory->textureByteCount(), 100 * 150 * 4) << path;

        // Twice on the render thread, as after a rebuilt scene graph.
        auto made = std::make_shared<std::pair<QSize, QSize>>();
        // The flag is set last in the job and read first by the test. Once it is true, the two
        // sizes have been written and can be read from this thread without a lock.
        auto done = std::make_shared<std::atomic<bool>>(false);
        QQuickTextureFactory* f = factory.get();
        // Textures have to be made on the render thread, which this job runs on. The two
        // unique_ptrs live inside the job, so the textures are also released there.
        window.scheduleRenderJob(new Job([&window, f, made, done] {
            std::unique_ptr<QSGTexture> first(f->createTexture(&window));
            made->first = first ? first->textureSize() : QSize();
            std::unique_ptr<QSGTexture> second(f->createTexture(&window));
            made->second = second ? second->textureSize() : QSize();
            *done = true;
        }),
            QQuickWindow::BeforeRenderingStage);
        // A scheduled job runs with the next frame, and nothing in this empty scene would ask for
        // one. Without the update the wait below could run out.
        window.update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 5000)) << path;
        EXPECT_EQ(made->first, QSize(100, 150)) << path;
        EXPECT_EQ(made->second, QSize(100, 150)) << path;

        const QImage picture = factory->image();
        ASSERT_EQ(picture.size(), QSize(100, 150)) << path;
        // The limit for green and blue is 60, wider than the 50 in redAt, since JPEG compression
        // and the reduction shift the colour a little.
        const QColor middle = picture.pixelColor(50, 75);
        EXPECT_TRUE(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60) << path;
    }
}

// Holds the list to one rule: once there is data it stays visible, whether a load is running or
// has failed. The spinner and the error text appear in its place while there is none.
TEST(KitAsyncList, ThreeStatesWithoutASpinnerOverData)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
Rectangle {
    color: Theme.background
    property alias list: list
    AsyncListView {
        id: list
        anchors.fill: parent
        Text { objectName: "rows"; text: "Les données"; color: Theme.text; textFormat: Text.PlainText }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    auto* list = view->root()->property("list").value<QQuickItem*>();
    // The signal is declared in QML and has no C++ member to point at, so the spy is connected by
    // its signature as text.
    QSignalSpy retries(list, SIGNAL(retryRequested()));
    // The first three fields are set on the list, the last three are the expected visibility. In
    // each row exactly one of the three parts is visible.
    const struct {
        bool loading;
        const char* error;
        bool data;
        bool spinner, errorShown, dataShown;
    } cases[] = {
        {true, "", false, true, false, false},
        {false, "Le serveur ne répond pas.", false, false, true, false},
        {false, "", true, false, false, true},
        {true, "", true, false, false, true},
        {false, "Le serveur ne répond pas.", true, false, false, true},
    };
    for (const auto& c : cases) {
        list->setProperty("loading", c.loading);
        list->setProperty("errorText", QString::fromUtf8(c.error));
        list->setProperty("hasData", c.data);
        view->settle(20);
        EXPECT_EQ(view->find("asyncLoading")->isVisible(), c.spinner) << c.loading << c.error << c.data;
        EXPECT_EQ(view->find("asyncError")->isVisible(), c.errorShown) << c.loading << c.error << c.data;
        EXPECT_EQ(view->find("asyncData")->isVisible(), c.dataShown) << c.loading << c.error << c.data;
    }
    // The last case left an error text together with data. Taking the data away must bring out
    // that same error, with no new failure reported, and its button can then be clicked.
    list->setProperty("hasData", false);
    view->settle(20);
    EXPECT_EQ(view->find("asyncErrorText")->property("text").toString(), "Le serveur ne répond pas.");
    view->screenshot("kit_async_error");
    view->click(view->find("asyncRetry"));
    EXPECT_EQ(retries.count(), 1);
}

// Compares a short title with two longer rows, the longest of which needs more than the menu's
// least width. Each row must fit by its implicit width, and the right edge of its label must lie
// inside it.
TEST(KitSheetAndMenu, AMenuIsAsWideAsItsLongestRow)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    property alias menu: menu
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "opener"; x: 40; y: 40; text: "Trier"; Component.onCompleted: forceActiveFocus() }
    AppMenu {
        id: menu
        AppMenuItem { objectName: "rowTitle"; text: "Titre" }
        Repeater {
            model: ["Date d'ajout", "Classification parentale"]
            AppMenuItem { required property string modelData; required property int index; objectName: "row" + index; text: modelData }
        }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* menu = view->root()->property("menu").value<QObject*>();
    QMetaObject::invokeMethod(
        menu, "openAt", Q_ARG(QVariant, QVariant::fromValue<QObject*>(view->find("opener"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    view->settle(100);
    view->screenshot("kit_menu_long_row");
    const double menuWidth = menu->property("width").toDouble();
    for (const char* name : {"rowTitle", "row0", "row1"}) {
        QQuickItem* row = view->find(name);
        ASSERT_TRUE(row) << name;
        EXPECT_GE(menuWidth, row->implicitWidth()) << name;
        // The rows' labels share one object name, so the search is limited to the items of this
        // row. Looking through the whole view could return another row's label.
        QQuickItem* label = nullptr;
        for (QQuickItem* item : velmora::test::allItems(row))
            if (item->objectName() == QLatin1String("menuItemLabel"))
                label = item;
        ASSERT_TRUE(label);
        // Takes the label's right edge in the row's own coordinates, so the space before the
        // label, such as padding, is counted too.
        EXPECT_LE(label->mapToItem(row, QPointF(label->width(), 0)).x(), row->width()) << name;
    }
    // Keeps the test meaningful: if this row needed no more than 200, the menu's least width would
    // pass the checks above without growing for it.
    EXPECT_GT(view->find("row1")->implicitWidth(), 200.0) << "the long row needs more than the least width";
}

// Opens the sheet and then the menu over the same opener. Each takes the focus to its first entry,
// holds the arrows inside and returns the focus to the opener when it closes, whether by the
// mouse's back button or by choosing an entry.
TEST(KitSheetAndMenu, EachIsARegionThatGivesTheFocusBack)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    property string chosen
    property alias sheet: sheet
    property alias menu: menu
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "opener"; x: 40; y: 40; text: "Options"; Component.onCompleted: forceActiveFocus(); onClicked: menu.openAt(this) }
    AppButton { objectName: "other"; x: 240; y: 40; text: "Autre" }
    AppSheet {
        id: sheet
        AppButton { objectName: "sheetA"; text: "Audio" }
        AppButton { objectName: "sheetB"; text: "Sous-titres" }
    }
    AppMenu {
        id: menu
        AppMenuItem { objectName: "menuEdit"; text: "Modifier"; iconName: "edit"; onTriggered: chosen = "edit" }
        AppMenuItem { objectName: "menuDelete"; text: "Supprimer"; iconName: "delete"; onTriggered: chosen = "delete" }
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "opener"; }, 3000));
    QObject* sheet = view->root()->property("sheet").value<QObject*>();
    QObject* menu = view->root()->property("menu").value<QObject*>();

    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "sheetA"; }, 3000))
        << view->focusedName().toStdString();
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "sheetB");
    // Neither key has anywhere to go: "sheetB" is the last entry, and nothing in the sheet lies to
    // its right. The page's own buttons must not be picked in their place.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "sheetB") << "the arrows stay in the sheet";
    view->screenshot("kit_sheet");
    view->mouseBack();
    // Waits on `visible` and not on `opened`, since a popup stops being opened as soon as it
    // begins to close but stays visible until its exit has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "opener"; }, 3000))
        << view->focusedName().toStdString();

    // Works just because the focus is back on the opener: its click opens the menu. The second
    // half of the test thus depends on the first having ended properly.
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    EXPECT_EQ(view->focusedName(), "menuEdit");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "menuDelete");
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "menuDelete");
    view->screenshot("kit_menu");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
    EXPECT_EQ(view->root()->property("chosen").toString(), "delete");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "opener"; }, 3000))
        << view->focusedName().toStdString();
}

namespace {

// Whether the row lies whole inside the menu's visible part.
bool shownWholeIn(QQuickItem* row, QObject* menu, QQuickItem* overlay)
{
    // Maps the row into the overlay's coordinates, in which the menu's y and height are given as
    // well. Half a pixel of tolerance absorbs fractional scroll positions, and only top and bottom
    // are compared, since the rows scroll vertically.
    const QRectF rect = row->mapRectToItem(overlay, QRectF(0, 0, row->width(), row->height()));
    const double top = menu->property("y").toDouble();
    const double bottom = top + menu->property("height").toDouble();
    return rect.top() >= top - 0.5 && rect.bottom() <= bottom + 0.5;
}

} // namespace

// Fourteen rows in a low window: the menu fits and scrolls its rows. Opened
// by a key it starts on its current choice, the focused row always in view;
// opened by the pointer it shows no current row and the first Down lands on
// the first row.
TEST(KitSheetAndMenu, ATallMenuFitsScrollsAndOpensOnItsChoice)
{
    auto view = QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    property alias menu: menu
    property string chosen
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppButton { objectName: "opener"; x: 40; y: 60; text: "Genre"; Component.onCompleted: forceActiveFocus(); onClicked: menu.openAt(this) }
    AppMenu {
        id: menu
        Repeater {
            model: 14
            AppMenuItem {
                required property int index
                objectName: "row" + index
                text: "Genre " + index
                current: index === 11
                onTriggered: chosen = text
            }
        }
    }
}
)",
        QSize{600, 400});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "opener"; }, 3000));
    QObject* menu = view->root()->property("menu").value<QObject*>();
    QQuickItem* overlay = view->window()->contentItem();
    // The menu must keep 8 pixels from the top and bottom of the 400 pixel high window, so it may
    // reach from 8 to 392.
    const auto fits = [&] {
        const double y = menu->property("y").toDouble();
        return y >= 8 && y + menu->property("height").toDouble() <= 400 - 8;
    };

    // Opening by key matters here: it makes the menu start on row 11, the one marked current, with
    // the focus mark showing. That row is likely out of view at first, so the menu also has to
    // scroll to it.
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    view->settle(300);
    EXPECT_TRUE(fits()) << menu->property("y").toDouble() << " " << menu->property("height").toDouble();
    EXPECT_EQ(view->focusedName(), "row11");
    EXPECT_TRUE(view->focused()->property("focusMark").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWholeIn(view->find("row11"), menu, overlay); }, 3000));
    view->screenshot("kit_menu_tall_keyboard");
    // Two steps lead from row 11 to row 13, the last one, and the scrolling must follow the focus
    // down to the end.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->settle(300);
    EXPECT_EQ(view->focusedName(), "row13");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWholeIn(view->find("row13"), menu, overlay); }, 3000));
    // The last row, scrolled into view, takes a click.
    view->click(view->find("row13"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
    EXPECT_EQ(view->root()->property("chosen").toString(), "Genre 13");

    // The same menu again, now opened with the mouse. Row 11 is still its current choice, yet no
    // row may show the focus mark.
    view->click(view->find("opener"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    view->settle(300);
    EXPECT_TRUE(fits());
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(view->find(QStringLiteral("row%1").arg(i))->property("focusMark").toBool()) << i;
    view->screenshot("kit_menu_tall_pointer");
    view->key(Qt::Key_Down);
    view->settle(300);
    // Down has to land on row 0 and not on row 12, so neither the current choice nor the place
    // where the menu was last left may serve as the starting point.
    EXPECT_EQ(view->focusedName(), "row0");
    EXPECT_TRUE(view->focused()->property("focusMark").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWholeIn(view->find("row0"), menu, overlay); }, 3000));
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
}
