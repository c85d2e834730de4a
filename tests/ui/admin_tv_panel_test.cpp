// The console's "Chaînes TV" and "Annonces Velmora" sections in a real window
// against a scripted catalog server: filters, the switch, the editor's
// refusal, the delete's confirmation, an M3U import chosen through the
// open-file dialog, and an announcement draft published with the bell's list
// reloaded.
#include "held_answer.h"
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"
#include "signed_in_view.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Drives the admin console in a real QML window and checks both what it shows and which requests
// the scripted server recorded. The fixture signs in an administrator through a stored token and
// gives the server its standing answers. A test replaces those it needs changed, opens a section
// from the sidebar, then acts with mouse or keyboard and waits for the effect. The scripted
// answers do not change after a PATCH, POST or DELETE, so a change shows in the recorded requests,
// the messages and the reload, not in new list contents.
const std::string channelsJson =
    R"({"channels":[{"id":1,"name":"TF1 FR 1080p","category":"Généralistes","sourceType":"OFFICIAL",)"
    R"("sourceUrl":"https://tf1.example","isActive":true},)"
    R"({"id":"arte","name":"Arte 4K","sourceType":"HLS","sourceUrl":"https://arte.example/live.m3u8",)"
    R"("rightsNote":"Accord","isActive":false}]})";

using test::unsignedToken;

// Takes the place of the system's file dialog, so a click that asks for a file gets its answer at
// once and no native window holds up the test.
class ChosenFile final : public platform::OpenFileDialog {
public:
    // An unset path comes back as an empty optional. The extensions are kept so that a test can
    // check the filter the panel asked for.
    std::optional<QString> askOpenPath(const QString&, const QStringList& extensions) override
    {
        asked = extensions;
        return path;
    }
    std::optional<QString> path;
    QStringList asked;
};

// Shared by the channel and announcement tests. A test may replace an answer with catalog.on(),
// but does so before openSection(), since the screen may load as soon as it is created.
class AdminTvPanel : public ::testing::Test {
protected:
    AdminTvPanel()
    {
        // The overrides come before the first provider read below, so the token is looked up in
        // the memory store and not in the machine's real one.
        overrideKeyStore(container, store);
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] =
            unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        // Waits until the stored token has been read, so the window starts with a known session.
        test::runTask(container.future(authTokenProvider));
        // The container and the file dialog are registered as plain pointers to members of this
        // fixture, which is why the destructor has to clear both.
        ProviderContainer::setInstance(&container);
        platform::OpenFileDialog::setInstance(&files);
        catalog.on("GET", "/api/admin/libraries", Reply::json(200, R"({"libraries":[]})"));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":1,"seriesCount":1})"));
        // Each load of the list gets these two channels again, even after a deletion: card 0 is
        // TF1, active, and card 1 is Arte, inactive.
        catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, channelsJson));
        catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"));
        catalog.on("POST", "/api/admin/tv/channels", Reply::json(200, "{}"));
        catalog.on("DELETE", "/api/admin/tv/channels", Reply::json(200, "{}"));
    }
    ~AdminTvPanel() override
    {
        // The window goes first, while the container and the dialog its items may still use are
        // registered. Only then are the two global pointers cleared, before the members they point
        // to are destroyed.
        view.reset();
        platform::OpenFileDialog::setInstance(nullptr);
        ProviderContainer::setInstance(nullptr);
    }

    // The index is the number in the sidebar item's object name: 11 opens the channels, 10 the
    // announcements. It also creates the view, so find(), shown() and the other window helpers may
    // only be called after it.
    void openSection(int index)
    {
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/admin/AdminScreen.qml"), QVariantMap{}, QSize{1280, 900});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        WAIT_UNTIL(find("sidebarItem" + QString::number(index)) != nullptr);
        view->click(find("sidebarItem" + QString::number(index)));
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    // A missing item counts as not shown, so a negated check holds both for a hidden item and for
    // one that was destroyed. It also holds for a misspelt name.
    bool shown(const QString& name)
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    bool showsText(const QString& text) { return view->visibleTexts().contains(text); }
    // Copies the matching requests in the order the server recorded them. The count runs from the
    // start of the test, so the load made on opening the section is included.
    std::vector<test::RecordedRequest> sent(const std::string& method, const std::string& path)
    {
        std::vector<test::RecordedRequest> list;
        for (const auto& request : catalog.requests())
            if (request.method == method && request.path == path)
                list.push_back(request);
        return list;
    }
    void screenshot(const QString& name)
    {
        view->settle(300);
        view->screenshot(name);
    }

    // The order of these members matters: they are destroyed from last to first, so the container
    // goes before the key store and the two servers it was pointed at.
    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    ChosenFile files;
    std::unique_ptr<test::QmlView> view;
};

TEST_F(AdminTvPanel, ListFiltersSwitchEditorAndDelete)
{
    openSection(11);
    WAIT_UNTIL(shown("channelCard1"));
    // Only TF1 has isActive true in the scripted list, hence one out of two.
    EXPECT_TRUE(showsText("1 actives / 2 chaînes"));
    EXPECT_TRUE(showsText("Généralistes · OFFICIAL · Active"));
    // Arte comes without a category in the JSON and is shown under "Autres".
    EXPECT_TRUE(showsText("Autres · HLS · Inactive"));
    EXPECT_TRUE(showsText("2 affichées"));
    screenshot("admin_tv_channels");

    // The French chip keeps TF1 only.
    view->click(find("frenchChip"));
    WAIT_UNTIL(showsText("1 affichées"));
    view->click(find("frenchChip"));
    WAIT_UNTIL(showsText("2 affichées"));

    // The switch sends the new value with the id as the server wrote it.
    view->click(find("channelSwitch1"));
    // Cards count from 0, so this is Arte's switch. The channel was inactive, so the value sent is
    // true.
    WAIT_UNTIL(sent("PATCH", "/api/admin/tv/channels").size() == 1);
    EXPECT_EQ(sent("PATCH", "/api/admin/tv/channels")[0].body, R"({"id":"arte","isActive":true})");
    // The first load came from opening the section; the second is the reload that follows the
    // change.
    WAIT_UNTIL(sent("GET", "/api/admin/tv/channels").size() == 2);

    // The change holds every button until its reload is read.
    WAIT_UNTIL(!shown("busyBar"));

    // The editor refuses HLS without rights; the name typed at once.
    view->click(find("addChannelButton"));
    WAIT_UNTIL(shown("channelEditor"));
    view->typeText("Canal test");
    find("editorUrl")->setProperty("text", QStringLiteral("https://canal.example/live.m3u8"));
    view->click(find("editorSourceType"));
    WAIT_UNTIL(shown("typeHLS"));
    view->click(find("typeHLS"));
    // The type menu has to be gone before the next click, or it could still lie over the editor's
    // buttons.
    WAIT_UNTIL(!shown("typeHLS"));
    EXPECT_EQ(find("editorSourceType")->property("text").toString(), "Type de source : HLS / M3U8");
    screenshot("admin_tv_editor");
    view->click(find("editorSave"));
    WAIT_EQ(SnackBarService::of(&view->engine())->text(), "Nom, URL HTTPS, numéro et droits à vérifier.");
    EXPECT_TRUE(shown("channelEditor"));
    // The message above proves that the refusal has already run, so a count of zero means
    // something here. The editor stays open with its entries.
    EXPECT_EQ(sent("POST", "/api/admin/tv/channels").size(), 0u);
    view->click(find("editorCancel"));
    WAIT_UNTIL(!shown("channelEditor"));

    // Delete asks first; "Annuler" sends nothing.
    view->click(find("deleteChannel0"));
    WAIT_UNTIL(shown("deleteDialog"));
    EXPECT_TRUE(showsText("Supprimer TF1 FR 1080p et ses programmes TV ?"));
    view->key(Qt::Key_Return); // the focus starts on "Annuler"
    WAIT_UNTIL(!shown("deleteDialog"));
    // Leaves time for a request sent by mistake to arrive; counting at once could pass too early.
    view->settle(200);
    EXPECT_EQ(sent("DELETE", "/api/admin/tv/channels").size(), 0u);
}

// A deletion confirmed with the keyboard while its answer is held: the
// channel's delete button, disabled meanwhile, stays the focused stop, so
// Enter and space act nowhere else; once the answer came it has the focus
// and the gold mark again.
TEST_F(AdminTvPanel, ADeletionConfirmedByKeyboardKeepsTheFocusOnItsButtonWhileItRuns)
{
    // Keeps the server's answer back until release(), so the test can look at the panel while the
    // deletion is still running.
    test::HeldAnswer held(Reply::json(200, "{}"));
    catalog.on("DELETE", "/api/admin/tv/channels", held.handler());
    openSection(11);
    WAIT_UNTIL(shown("channelCard1"));
    // The buttons are held while the panel is busy, so the first load must be over before one of
    // them can take the focus.
    WAIT_UNTIL(!shown("busyBar"));
    // The reload may rebuild the cards. A QPointer turns null if the button is destroyed, and the
    // wait after the release checks for that before using it.
    QPointer<QQuickItem> remove = find("deleteChannel1");
    remove->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("deleteDialog"));
    // The dialog opens on the cancel button, so it takes one step to the right before Enter
    // confirms.
    WAIT_EQ(view->focusedName(), QStringLiteral("dialogCancel"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), QStringLiteral("dialogAccept"));
    view->key(Qt::Key_Return);
    // The request has reached the server and is waiting there, so the deletion is under way.
    WAIT_UNTIL(held.waiting() == 1);
    WAIT_UNTIL(!shown("deleteDialog"));
    view->settle(300);
    // A disabled item cannot hold the active focus in Qt Quick, so hasActiveFocus() would not do
    // here. What counts is that no other stop has taken the focus.
    EXPECT_FALSE(view->focusIsOnAnotherStopThan(remove)) << view->focusedName().toStdString();
    view->key(Qt::Key_Return);
    view->key(Qt::Key_Space);
    // Gives both key presses time to show an effect. The checks below cover the places they could
    // have reached: the dialog, the editor, the switch and a second deletion.
    view->settle(300);
    EXPECT_FALSE(shown("deleteDialog")) << "Enter asked again";
    EXPECT_FALSE(shown("channelEditor"));
    EXPECT_EQ(sent("PATCH", "/api/admin/tv/channels").size(), 0u);
    EXPECT_EQ(sent("DELETE", "/api/admin/tv/channels").size(), 1u);
    held.release();
    // The scripted list still contains Arte after the deletion, so the reloaded panel has a button
    // to give the focus back to.
    WAIT_UNTIL(remove && remove->hasActiveFocus()) << view->focusedName().toStdString();
    EXPECT_TRUE(remove->property("focusMark").toBool());
    EXPECT_EQ(sent("DELETE", "/api/admin/tv/channels").size(), 1u);
    screenshot("admin_tv_deleted_focus_back");
}

TEST_F(AdminTvPanel, PlaylistImportedAfterTheRightsNote)
{
    // The path is set before the click because the dialog answers at once.
    files.path = QStringLiteral(VELMORA_TEST_DATA_DIR "/m3u/strict.m3u");
    openSection(11);
    WAIT_UNTIL(shown("channelCard1"));
    view->click(find("importButton"));
    EXPECT_EQ(files.asked, QStringList({"m3u", "m3u8"}));
    WAIT_UNTIL(shown("importDialog"));
    EXPECT_TRUE(showsText("Importer 4 chaînes inactives ?"));
    EXPECT_TRUE(showsText("Langue 720p, Pays 720 P, Ultra 2160p, France 24 1080p"));
    // The import cannot be accepted while the rights note is empty. The note is then typed without
    // a click, so the field must already have the focus.
    EXPECT_FALSE(view->popup("importDialog")->property("acceptButton").value<QQuickItem*>()->isEnabled());
    view->typeText("Convention 2026");
    screenshot("admin_tv_import");
    view->click(view->popup("importDialog")->property("acceptButton").value<QQuickItem*>());
    WAIT_UNTIL(showsText("4 chaînes importées et désactivées par défaut."));
    const auto posts = sent("POST", "/api/admin/tv/channels");
    // Each channel goes out in its own POST, so four channels make four requests.
    ASSERT_EQ(posts.size(), 4u);
    // The typed note is copied into rightsNote, and the empty logo and guide values are sent as
    // empty strings rather than left out.
    EXPECT_EQ(posts[0].body,
        R"({"name":"Langue 720p","sourceType":"HLS","sourceUrl":"https://s.example/2","category":"Autres",)"
        R"("logoUrl":"","epgId":"","rightsNote":"Convention 2026"})");

    // A file without its header: the error line, nothing sent.
    files.path = QStringLiteral(VELMORA_TEST_DATA_DIR "/m3u/no_header.m3u");
    view->click(find("importButton"));
    // The error line is selectable text, which the visible texts leave out.
    WAIT_EQ(find("errorText")->property("text").toString(), "En-tête M3U manquant.");
    EXPECT_TRUE(shown("errorText"));
    // Still the four requests of the first import; the refused file added none.
    EXPECT_EQ(sent("POST", "/api/admin/tv/channels").size(), 4u);
}

// Reports that once ended the program: each gives its "Rapport invalide"
// line, and a good report loaded afterwards still reads.
TEST_F(AdminTvPanel, HostileReportsGiveTheirLineAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    // Writes a report into the temporary folder and returns its full path. The QFile closes when
    // the lambda returns, so the bytes are on disk before the panel reads them.
    const auto report = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The object, the channels array and 90,000 further arrays make 90,002 levels, far beyond the
    // 1024 named in the message. The brackets balance, so depth is the only thing to refuse.
    const QByteArray deep = "{\"channels\":[" + QByteArray(90'000, '[') + QByteArray(90'000, ']') + "]}";
    openSection(11);
    WAIT_UNTIL(shown("channelCard1"));
    // 1e400 is well-formed JSON, but a double ends near 1.8e308.
    const std::pair<QString, QString> cases[] = {
        {report("nombre.json", R"({"channels":[],"x":1e400})"),
            "Rapport invalide : JSON invalide : nombre mal formé ou hors limites."},
        {report("profond.json", deep), "Rapport invalide : JSON trop imbriqué (plus de 1024 niveaux)."},
    };
    // Both cases write to the same error line. Their texts differ, so the second wait cannot be
    // met by the line left from the first.
    for (const auto& [path, line] : cases) {
        files.path = path;
        view->click(find("loadReportButton"));
        WAIT_EQ(find("errorText")->property("text").toString(), line);
    }
    screenshot("admin_tv_hostile_report");
    files.path =
        report("bon.json", R"({"channels":[{"id":"arte","name":"Arte","categorySuggestion":"Autres"}]})");
    view->click(find("loadReportButton"));
    WAIT_UNTIL(showsText("1 candidates HD, 1 à classer."));
    // A report that reads well also clears the error left by the one before.
    EXPECT_EQ(find("errorText")->property("text").toString(), QString());
}

TEST_F(AdminTvPanel, AnnouncementDraftsAndPublish)
{
    // The state follows from the dates: none makes a draft, publishedAt a published one, and
    // archivedAt wins over publishedAt in the third.
    catalog.on("GET", "/api/admin/announcements",
        Reply::json(200,
            R"({"announcements":[{"id":"a1","title":"Brouillon du jour","body":"Texte"},)"
            R"({"id":"a2","title":"Déjà publiée","body":"B","publishedAt":"2026-12-01T10:00:00Z"},)"
            R"({"id":"a3","title":"Ancienne","body":"C","publishedAt":"2026-11-01T10:00:00Z",)"
            R"("archivedAt":"2026-11-20T10:00:00Z"}]})"));
    // Viewers read from another address than the console does, so the two reloads can be counted
    // apart after the publication.
    catalog.on("GET", "/api/announcements", Reply::json(200, R"({"announcements":[],"unreadCount":0})"));
    catalog.on("POST", "/api/admin/announcements", Reply::json(200, "{}"));
    catalog.on("PATCH", "/api/admin/announcements", Reply::json(200, "{}"));
    // The viewers' list, as the bell holds it.
    auto bell = container.listen(announcementsProvider, [](const auto&) {});
    openSection(10);
    // The section opens on "Nouvel envoi"; the drafts are the second tab.
    WAIT_UNTIL(shown("announcementsTabHistory"));
    view->click(find("announcementsTabHistory"));
    WAIT_UNTIL(shown("announcementCard2"));
    EXPECT_EQ(find("announcementState0")->property("text").toString(), "Brouillon");
    EXPECT_EQ(find("announcementState1")->property("text").toString(), "Publiée");
    EXPECT_EQ(find("announcementState2")->property("text").toString(), "Archivée");
    // Publishing is offered on the draft but not on the published one, archiving on the published
    // one but not on the archived one.
    EXPECT_TRUE(shown("publish0"));
    EXPECT_FALSE(shown("publish1"));
    EXPECT_TRUE(shown("archive1"));
    EXPECT_FALSE(shown("archive2"));
    screenshot("admin_announcements");

    // A title of spaces sends nothing.
    view->click(find("announcementTitle"));
    view->typeText("   ");
    view->click(find("saveDraftButton"));
    WAIT_UNTIL(showsText("Action impossible. Vérifie la connexion et réessaie."));
    // The message also speaks of the connection, so the empty request list is what shows that the
    // title was refused before sending.
    EXPECT_EQ(sent("POST", "/api/admin/announcements").size(), 0u);

    // Taken just before publishing, so the later wait asks for a new viewer load whatever the
    // number of earlier ones.
    const auto viewerLoads = sent("GET", "/api/announcements").size();
    view->click(find("publish0"));
    WAIT_UNTIL(shown("announcementConfirm"));
    view->click(view->popup("announcementConfirm")->property("acceptButton").value<QQuickItem*>());
    WAIT_UNTIL(sent("PATCH", "/api/admin/announcements").size() == 1);
    EXPECT_EQ(sent("PATCH", "/api/admin/announcements")[0].body, R"({"id":"a1","action":"publish"})");
    WAIT_UNTIL(sent("GET", "/api/announcements").size() > viewerLoads);
    // One load on opening and one after publishing; the refused title caused none.
    WAIT_UNTIL(sent("GET", "/api/admin/announcements").size() == 2);
}

// The message stops at 6000 characters: a letter typed at the start of a
// full message, or a paste that does not fit, gives back only what is over,
// and the end of the message stays.
TEST_F(AdminTvPanel, AnnouncementMessageRefusesWhatIsOverTheLimit)
{
    catalog.on("GET", "/api/admin/announcements", Reply::json(200, R"({"announcements":[]})"));
    openSection(10);
    WAIT_UNTIL(shown("announcementsTabHistory"));
    view->click(find("announcementsTabHistory"));
    WAIT_UNTIL(shown("announcementMessage"));
    QQuickItem* message = find("announcementMessage");
    const auto textNow = [&] { return message->property("text").toString(); };

    // 5997 letters and "FIN" make exactly 6000 characters. The ending serves as a marker: cutting
    // the tail to make room for the Z would leave "FI".
    const QString full = QString(5997, QLatin1Char('a')) + QStringLiteral("FIN");
    message->setProperty("text", full);
    message->forceActiveFocus(Qt::TabFocusReason);
    WAIT_UNTIL(message->hasActiveFocus());
    view->key(Qt::Key_Home, Qt::ControlModifier);
    view->typeText(QStringLiteral("Z"));
    view->settle();
    EXPECT_EQ(textNow(), full);

    // A paste at the start of 5990 characters takes its first ten.
    const QString shorter = full.mid(10);
    message->setProperty("text", shorter);
    view->key(Qt::Key_Home, Qt::ControlModifier);
    // Twenty characters for ten free places: 5990 + 10 = 6000, so the digits go in and the letters
    // A to J stay out.
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEFGHIJ"));
    view->key(Qt::Key_V, Qt::ControlModifier);
    // Waits for the paste to change the text, then compares the whole of it, start and end
    // included.
    WAIT_UNTIL(textNow() != shorter);
    EXPECT_EQ(textNow(), QStringLiteral("0123456789") + shorter);
    EXPECT_TRUE(showsText("6000/6000"));
    screenshot("admin_announcement_full");

    // Into an empty field, a paste past the limit keeps its first 6000.
    message->setProperty("text", QString());
    // A hundred characters too many; those are dropped and the first 6000 stay.
    QGuiApplication::clipboard()->setText(QString(6100, QLatin1Char('b')));
    view->key(Qt::Key_V, Qt::ControlModifier);
    WAIT_UNTIL(!textNow().isEmpty());
    EXPECT_EQ(textNow(), QString(6000, QLatin1Char('b')));
}

} // namespace
