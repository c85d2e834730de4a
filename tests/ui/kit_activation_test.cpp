// One activation rule for every tile and button of the kit, in a real
// window: select, return and numpad enter act once on the key-down, a held
// key (X11 repeats, marked or not) acts once, a lone key-up never acts, and
// the arrows pass on to the navigator; and when the focus moved by itself, a
// press the person could not have aimed acts nowhere.
#include "fake_clock.h"
#include "qml_view.h"

#include "theme/app_theme.h"
#include "widgets/focus/focus_mark.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

using velmora::test::QmlView;

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
    Qt::KeyboardModifiers modifiers, const QString& text, bool autorep, ushort count);

namespace {

// Each component counts its activations into `hits`; a plain stop stands
// below it so that the arrows have somewhere to go.
QByteArray screenWith(const QByteArray& component)
{
    return R"(
import QtQuick
import Velmora
FocusRegion {
    id: region
    property int hits: 0
    initialStop: holder.children[0]
    Column {
        id: holder
        x: 40; y: 40; width: 300; spacing: 40
        )" +
        component +
        R"(
        TvFocusable { objectName: "neighbour"; width: 100; height: 100 }
    }
}
)";
}

struct Case {
    const char* name;
    QByteArray qml;
};

const Case kComponents[] = {
    {"TvFocusable",
        R"(TvFocusable { objectName: "subject"; width: 100; height: 100; onSelected: region.hits++ })"},
    {"AppButton", R"(AppButton { objectName: "subject"; text: "Lire"; onClicked: region.hits++ })"},
    {"AppIconButton",
        R"(AppIconButton { objectName: "subject"; iconName: "close"; onClicked: region.hits++ })"},
    {"AppChip", R"(AppChip { objectName: "subject"; text: "Action"; onClicked: region.hits++ })"},
    {"AppMenuItem",
        R"(AppMenuItem { objectName: "subject"; width: 200; text: "Mon compte"; onTriggered: region.hits++ })"},
    {"AppCheckBox",
        R"(AppCheckBox { objectName: "subject"; text: "Sous-titres"; onCheckedChanged: region.hits++ })"},
    {"HomeRailButton",
        R"(HomeRailButton { objectName: "subject"; icon: "home"; label: "Accueil"; onPressed: region.hits++ })"},
};

class KitActivation : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        view = QmlView::fromSource(screenWith(GetParam().qml));
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "subject"; }, 3000))
            << view->focusedName().toStdString();
    }
    int hits() const { return view->root()->property("hits").toInt(); }
    std::unique_ptr<QmlView> view;
};

TEST_P(KitActivation, EachActivationKeyActsOncePerPress)
{
    int expected = 0;
    for (const int key : {Qt::Key_Return, Qt::Key_Select}) {
        view->key(key);
        EXPECT_EQ(hits(), ++expected) << "key " << key;
    }
    view->key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(hits(), ++expected) << "numpad enter";
    view->holdKey(Qt::Key_Return, 8, true);
    EXPECT_EQ(hits(), ++expected) << "held, repeats marked";
    view->holdKey(Qt::Key_Return, 8, false);
    EXPECT_EQ(hits(), ++expected) << "held, repeats unmarked";
    // A key-up whose press went elsewhere does nothing.
    qt_handleKeyEvent(view->window(), QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", false, 1);
    view->settle(120);
    EXPECT_EQ(hits(), expected) << "key-up alone";
    EXPECT_EQ(view->focusedName(), "subject");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "neighbour") << "the arrows pass on";
    EXPECT_EQ(hits(), expected);
}

// Reached by the keyboard, every control shows the gold mark: it looks
// otherwise than while its neighbour holds the focus, with gold in its look.
TEST_P(KitActivation, TheKeyboardFocusShowsTheGoldMark)
{
    QQuickItem* subject = view->find(QStringLiteral("subject"));
    const auto area = [&] {
        return subject->mapRectToScene(QRectF(0, 0, subject->width(), subject->height()))
            .toAlignedRect()
            .adjusted(-8, -8, 8, 8);
    };
    const auto look = [&] {
        view->settle(250);
        return view->window()->grabWindow().copy(area());
    };
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "neighbour");
    const QImage unfocused = look();
    view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "subject");
    const QImage focused = look();
    ASSERT_EQ(focused.size(), unfocused.size());
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            changed += focused.pixel(x, y) != unfocused.pixel(x, y);
    EXPECT_GT(changed, 60) << "the focus changes nothing in its look";
    int gold = 0;
    for (const QRgb colour : {velmora::palette::gold, velmora::palette::focusRing})
        gold += velmora::test::pixelsNear(focused, focused.rect(), QColor::fromRgb(colour), 60);
    EXPECT_GT(gold, 30) << "no gold in its focused look";
}

INSTANTIATE_TEST_SUITE_P(EveryComponent, KitActivation, ::testing::ValuesIn(kComponents),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Three stops of one kind in a column, each counting its own presses; the
// answer to the press on the middle one takes it away (removed, hidden, or
// remade by a reload), so the focus moves to its neighbour by itself.
QByteArray columnOf(const QByteArray& delegate)
{
    return R"(
import QtQuick
import Velmora
FocusRegion {
    id: region
    property var hits: ({})
    property int total: 0
    property string hiddenKey: ""
    initialStop: holder
    function hit(key) { const h = hits; h[key] = (h[key] || 0) + 1; hits = h; total++ }
    function answer(how) {
        if (how === "removed")
            rows.remove(1)
        else if (how === "hidden")
            hiddenKey = "b"
        else { rows.remove(1); rows.insert(1, { key: "b" }) }
    }
    Rectangle { anchors.fill: parent; color: Theme.background }
    ListModel {
        id: rows
        ListElement { key: "a" } ListElement { key: "b" } ListElement { key: "c" }
    }
    Column {
        id: holder
        x: 40; y: 40; width: 300; spacing: 16
        Repeater {
            model: rows
            )" +
        delegate + R"(
        }
    }
}
)";
}

struct Moved {
    const char* name;
    QByteArray delegate;
    const char* how;
    const char* successor;
    bool ownMark = true; // its look follows FocusMark on the control itself
};

#define VISIBLE "visible: model.key !== region.hiddenKey; "
const Moved kMoved[] = {
    {"TvFocusableRemoved",
        "TvFocusable { objectName: 'subject_' + model.key; " VISIBLE
        "width: 100; height: 60; onSelected: region.hit(model.key) }",
        "removed", "subject_c"},
    {"TvFocusableHidden",
        "TvFocusable { objectName: 'subject_' + model.key; " VISIBLE
        "width: 100; height: 60; onSelected: region.hit(model.key) }",
        "hidden", "subject_c"},
    // Remade with its key: the focus comes back to it, by itself again.
    {"TvFocusableReloaded",
        "TvFocusable { objectName: 'subject_' + model.key; focusKey: model.key; " VISIBLE
        "width: 100; height: 60; onSelected: region.hit(model.key) }",
        "reloaded", "subject_b"},
    {"AppButtonRemoved",
        "AppButton { objectName: 'subject_' + model.key; text: 'Publier'; " VISIBLE
        "onClicked: region.hit(model.key) }",
        "removed", "subject_c"},
    {"AppButtonHidden",
        "AppButton { objectName: 'subject_' + model.key; text: 'Publier'; " VISIBLE
        "onClicked: region.hit(model.key) }",
        "hidden", "subject_c"},
    {"AppIconButtonRemoved",
        "AppIconButton { objectName: 'subject_' + model.key; iconName: 'close'; " VISIBLE
        "onClicked: region.hit(model.key) }",
        "removed", "subject_c"},
    {"AppChipRemoved",
        "AppChip { objectName: 'subject_' + model.key; text: 'Accepter'; " VISIBLE
        "onClicked: region.hit(model.key) }",
        "removed", "subject_c"},
    {"AppMenuItemHidden",
        "AppMenuItem { objectName: 'subject_' + model.key; width: 200; text: 'Rôle'; " VISIBLE
        "onTriggered: region.hit(model.key) }",
        "hidden", "subject_c"},
    {"AppCheckBoxRemoved",
        "AppCheckBox { objectName: 'subject_' + model.key; text: 'Traité'; " VISIBLE
        "onCheckedChanged: region.hit(model.key) }",
        "removed", "subject_c", false},
};
#undef VISIBLE

class MovedByItself : public ::testing::TestWithParam<Moved> {
protected:
    int hitsOf(const char* key) const
    {
        return view->root()->property("hits").toMap().value(QString::fromLatin1(key)).toInt();
    }
    int total() const { return view->root()->property("total").toInt(); }
    velmora::test::FakeClock clock;
    std::unique_ptr<QmlView> view;
};

// Press, answer, then a second press 50 and 300 ms after the answer: it acts
// nowhere. Back on the same record (remade by a reload), a press 700 ms after
// acts there; on another record's stop, no press acts however long after,
// until the person moves: an arrow, even one the focus cannot follow.
TEST_P(MovedByItself, APressTheUserCouldNotHaveAimedActsNowhere)
{
    view = QmlView::fromSource(columnOf(GetParam().delegate));
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "subject_a"; }, 3000))
        << view->focusedName().toStdString();
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "subject_b");
    view->key(Qt::Key_Return);
    ASSERT_EQ(hitsOf("b"), 1);
    // A pointer press elsewhere: the last input is no longer a key, yet the
    // mark follows the keyboard focus that was lost.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(900, 600));
    const QPointer<QQuickItem> lost = view->focused();
    QMetaObject::invokeMethod(view->root(), "answer", Q_ARG(QVariant, QString::fromLatin1(GetParam().how)));
    const QString successor = QString::fromLatin1(GetParam().successor);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->focusedName() == successor && view->focused() != lost; }, 3000))
        << view->focusedName().toStdString();
    QQuickItem* now = view->focused();
    const auto* mark =
        qobject_cast<velmora::FocusMark*>(qmlAttachedPropertiesObject<velmora::FocusMark>(now, false));
    if (GetParam().ownMark) {
        EXPECT_TRUE(mark && mark->shown()) << "the gold mark shows where the focus went";
    }
    const int before = total();
    for (const int ms : {50, 250}) {
        clock.advance(ms);
        view->key(Qt::Key_Return);
        EXPECT_EQ(total(), before) << "a press " << ms << " ms after the answer acted";
    }
    const char* key = GetParam().successor + 8;
    const int had = hitsOf(key);
    clock.advance(400);
    const bool sameRecord = std::string(GetParam().how) == "reloaded";
    if (!sameRecord) {
        for (const int ms : {0, 60000}) {
            clock.advance(ms);
            view->key(Qt::Key_Return);
            EXPECT_EQ(total(), before) << "a press on another record " << ms << " ms after the settle acted";
        }
        // Nothing lies to the right: the focus stays, the person moved.
        view->key(Qt::Key_Right);
        ASSERT_EQ(view->focusedName(), successor);
    }
    view->key(Qt::Key_Return);
    EXPECT_EQ(total(), before + 1);
    EXPECT_EQ(hitsOf(key), had + 1) << "the deliberate press acts on the stop the focus went to";
}

INSTANTIATE_TEST_SUITE_P(EveryComponent, MovedByItself, ::testing::ValuesIn(kMoved),
    [](const ::testing::TestParamInfo<Moved>& info) { return std::string(info.param.name); });

} // namespace
