// Every shared component loads offscreen without a QML warning.
#include "qml_view.h"
#include "theme/ui_defaults.h"

#include <QDirIterator>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::QmlView;

// Each snippet is wrapped in a bare Item, loaded into its own view and left to run for a moment. A
// load error stops the whole test, while a warning is only recorded, so one run reports the
// warnings of all the components that load.
TEST(Widgets, EachLoadsWithoutWarnings)
{
    // Each entry is the QML text of one object. Adjacent literals join into one string, which is
    // how the AppBar and SnackBarHost entries span two lines; a comma lost between two entries
    // would silently merge them.
    const char* components[] = {
        "AppButton { text: \"Lecture\"; iconName: \"play_arrow\" }",
        "AppButton { text: \"Plus d’infos\"; variant: AppButton.Outlined }",
        "AppButton { text: \"Annuler\"; variant: AppButton.Text }",
        "AppIconButton { iconName: \"search\"; toolTipText: \"Rechercher\" }",
        "AppTextField { label: \"Adresse e-mail\"; hint: \"nom@exemple.fr\" }",
        "AppChip { text: \"Comédie\"; selected: true }",
        "AppCard { width: 200; height: 80 }",
        "AppDivider { width: 200 }",
        "AppProgressBar { width: 200; indeterminate: true }",
        "AppBusyIndicator { }",
        "BrandHeading { text: \"Films\" }",
        "AppBar { width: 600; title: \"Bibliothèque\"; showBack: true; AppIconButton { iconName: \"search\" "
        "} }",
        "AppDialog { title: \"Titre\"; message: \"Texte\"; acceptText: \"OK\" }",
        "TvFocusable { width: 160; height: 240; Rectangle { anchors.fill: parent } }",
        "TvExitGuard { width: 400; height: 300 }",
        "FocusRegion { width: 400; height: 300; AppButton { text: \"OK\" } }",
        "AppRow { width: 600; height: 150; model: 5; delegate: TvFocusable { width: 100; height: 100 } }",
        "AppGrid { width: 600; height: 400; model: 9; delegate: TvFocusable { width: 100; height: 100 } }",
        "AsyncListView { width: 400; height: 300; loading: true }",
        "NetworkImage { width: 160; height: 240; source: \"file:///etc/hostname\" }",
        "AppSheet { AppButton { text: \"Audio\" } }",
        "AppMenu { AppMenuItem { text: \"Modifier\" } }",
        "SnackBarHost { width: 600; height: 400; Component.onCompleted: SnackBarService.show(\"Bonjour\", "
        "4000, \"Annuler\") }",
    };
    for (const char* component : components) {
        const QByteArray qml = QByteArray("import QtQuick\nimport Velmora\nItem {\n") + component + "\n}\n";
        auto view = QmlView::fromSource(qml, {800, 600});
        ASSERT_TRUE(view->ok()) << component << "\n" << view->errors().toStdString();
        // Bindings, timers and image loads can warn after creation, so the event loop runs for 50
        // ms before the warnings are read.
        QTest::qWait(50);
        EXPECT_TRUE(view->warnings().isEmpty()) << component << "\n"
                                                << view->warnings().join('\n').toStdString();
    }
}

// The toolkit's own buttons speak French, as in the program.
TEST(Widgets, ToolkitTextsAreFrench)
{
    // Installed before the view is built, so that the buttons find the French texts when they are
    // created.
    ASSERT_TRUE(velmora::installToolkitTranslations()) << "qt6-translations-l10n missing (scripts/setup.sh)";
    auto view =
        QmlView::fromSource("import QtQuick\nimport QtQuick.Controls.Basic\n"
                            "DialogButtonBox {\n"
                            "    standardButtons: DialogButtonBox.Cancel | DialogButtonBox.Close\n"
                            "    function texts() { return [standardButton(DialogButtonBox.Cancel).text,"
                            " standardButton(DialogButtonBox.Close).text] }\n"
                            "}\n");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QVariant texts;
    // An untyped QML function returns a QVariant, so the return argument must name that type or
    // the call fails.
    ASSERT_TRUE(QMetaObject::invokeMethod(view->root(), "texts", Q_RETURN_ARG(QVariant, texts)));
    EXPECT_EQ(texts.toStringList(), (QStringList{"Annuler", "Fermer"}));
}

// Every dialog of the program is an AppDialog: one rule for where it opens,
// the mark it shows and the focus it gives back. No screen builds its own on
// the toolkit's plain Dialog.
TEST(Widgets, EveryDialogIsAnAppDialog)
{
    // The character before the name must be neither a word character nor a dot. In "AppDialog {"
    // the "p" prevents a match, while "Dialog {" and "T.Dialog {" both match.
    const QRegularExpression plainDialog(QStringLiteral(R"((^|[^\w.])(T\.)?Dialog\s*\{)"));
    QStringList offenders;
    int files = 0;
    QDirIterator it(
        QStringLiteral(":/Velmora"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Counted before AppDialog.qml is skipped, so the total covers every QML file found.
        ++files;
        if (path.endsWith(QStringLiteral("/AppDialog.qml")))
            continue;
        if (plainDialog.match(QString::fromUtf8(file.readAll())).hasMatch())
            offenders << path;
    }
    // With a wrong resource path the loop would never run and the list of offenders would be
    // empty; this count keeps the test from passing on nothing.
    EXPECT_GT(files, 50) << "the module's QML sources";
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(' ').toStdString();
}
