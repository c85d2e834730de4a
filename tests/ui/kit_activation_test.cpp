// One activation rule for every tile and button of the kit, in a real
// window: select, return and numpad enter act once on the key-down, a held
// key (X11 repeats, marked or not) acts once, a lone key-up never acts, and
// the arrows pass on to the navigator.
#include "qml_view.h"

#include <QQuickItem>
#include <QTest>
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

INSTANTIATE_TEST_SUITE_P(EveryComponent, KitActivation, ::testing::ValuesIn(kComponents),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
