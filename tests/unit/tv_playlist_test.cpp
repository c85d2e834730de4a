// The live-TV panel's file tools on small fixture files and generated input:
// strict UTF-8, the M3U walk, the HD review report, the activation rules,
// the channel filters, the editor's checks and the bulk steps' progress.
#include "run_task.h"
#include "screens/admin/admin_console.h"
#include "screens/admin/admin_tv_panel.h"
#include "screens/admin/tv_playlist.h"

#include "platform/file_services.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VELMORA_TEST_DATA_DIR "/m3u/") + QString::fromLatin1(name));
    // A fatal assertion cannot be used in a function that returns a value. A file that does not
    // open is reported by name, and the test goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

PlaylistWalk walked(const QByteArray& bytes, bool strict, const QSet<QString>& known = {})
{
    auto result = walkPlaylist(bytes, known, strict);
    // walkPlaylist answers either a walk or an error sentence. An unexpected sentence is reported
    // as a failure, and the empty walk lets the caller's own checks run on.
    if (const QString* error = std::get_if<QString>(&result)) {
        ADD_FAILURE() << error->toStdString();
        return {};
    }
    return std::get<PlaylistWalk>(result);
}

// The error sentence of a walk without strict mode or known addresses; an empty string means that
// the walk succeeded.
QString walkError(const QByteArray& bytes)
{
    auto result = walkPlaylist(bytes, {}, false);
    const QString* error = std::get_if<QString>(&result);
    return error ? *error : QString();
}

// One field of the entries as a list, in their order, so that a whole result is compared at once,
// order included.
QStringList names(const QList<TvChannel>& entries, const char* key = "name")
{
    QStringList list;
    for (const TvChannel& entry : entries)
        list.append(channelText(entry, key));
    return list;
}

QString reportError(const std::string& json)
{
    auto result = readHdReport(QByteArray::fromStdString(json));
    const QString* error = std::get_if<QString>(&result);
    return error ? *error : QString();
}

} // namespace

TEST(M3uWalk, ByteOrderMarkAndWindowsLineEnds)
{
    // The expected address ends at ".m3u8": a carriage return kept from a Windows line end would
    // show up in the dump. The dump also fixes the order of the fields.
    const PlaylistWalk walk = walked(fixture("bom_crlf.m3u"), true);
    ASSERT_EQ(walk.entries.size(), 1);
    EXPECT_EQ(walk.entries[0].dump(),
        R"({"name":"France 2 HD 1080p","sourceType":"HLS","sourceUrl":"https://a.example/f2.m3u8",)"
        R"("category":"Autres","logoUrl":"","epgId":""})");
}

TEST(M3uWalk, RefusedFiles)
{
    EXPECT_EQ(walkError(fixture("no_header.m3u")), "En-tête M3U manquant.");
    for (const char* name : {"bad_ff.m3u", "bad_cut.m3u", "bad_overlong.m3u", "bad_surrogate.m3u"})
        EXPECT_EQ(walkError(fixture(name)), "Le fichier M3U n’est pas encodé en UTF-8 valide.") << name;
    // Only one leading mark is dropped: a second one hides the header.
    EXPECT_EQ(walkError(QByteArray("\xef\xbb\xbf\xef\xbb\xbf#EXTM3U\n")), "En-tête M3U manquant.");
}

TEST(M3uWalk, StrictModeTable)
{
    const PlaylistWalk strict = walked(fixture("strict.m3u"), true);
    EXPECT_EQ(
        names(strict.entries), QStringList({"Langue 720p", "Pays 720 P", "Ultra 2160p", "France 24 1080p"}));
    // The 4 entries kept and the 5 excluded add up to the 9 that the same file gives below without
    // strict mode.
    EXPECT_EQ(strict.excluded, 5);
    EXPECT_EQ(strict.duplicates, 0);

    const PlaylistWalk open = walked(fixture("strict.m3u"), false);
    EXPECT_EQ(open.entries.size(), 9);
    EXPECT_EQ(open.excluded, 0);
    // The summary names the file without its folders, then gives the new entries, the duplicates
    // and the entries left out, taken from the walk's counts.
    EXPECT_EQ(playlistSummary(open, QStringLiteral("/home/lea/listes/strict.m3u")),
        "9 nouvelles entrées HTTPS détectées dans strict.m3u (0 doublons, 0 sans preuve FR + 720p "
        "ignorées).");
}

TEST(M3uWalk, OptionsAddressesDuplicatesTypesAndCategories)
{
    const PlaylistWalk walk =
        walked(fixture("walk.m3u"), false, {QStringLiteral("https://o.example/known.m3u8")});
    ASSERT_EQ(walk.entries.size(), 4);
    EXPECT_EQ(walk.duplicates, 2); // the same address twice in the file, and a loaded one
    EXPECT_EQ(walk.excluded, 0);
    // Options between the info line and its address; upper-case attributes;
    // the name after the last comma.
    EXPECT_EQ(walk.entries[0].dump(),
        R"({"name":"le direct 1080p","sourceType":"HLS","sourceUrl":"https://o.example/one.m3u8",)"
        R"("category":"Sport","logoUrl":"https://l.example/tf1.png","epgId":"tf1.fr"})");
    // The first and third addresses differ only in the case of the host and are both kept:
    // duplicates are found by exact text. The query after ".mpd" does not stop the second from
    // being recognised as DASH.
    EXPECT_EQ(names(walk.entries, "sourceUrl"),
        QStringList({"https://o.example/one.m3u8", "https://o.example/live.mpd?token=1",
            "https://O.example/one.m3u8", "https://o.example/inner.m3u8"}));
    EXPECT_EQ(names(walk.entries, "sourceType"), QStringList({"HLS", "DASH", "HLS", "HLS"}));
    EXPECT_EQ(names(walk.entries, "category"), QStringList({"Sport", "Films", "Documentaires", "Autres"}));
    // Only a leading mark is dropped: one inside a name stays.
    EXPECT_EQ(channelText(walk.entries[3], "name"), QString::fromUtf8("\xEF\xBB\xBFInner 720p"));

    const PlaylistWalk strict =
        walked(fixture("walk.m3u"), true, {QStringLiteral("https://o.example/known.m3u8")});
    EXPECT_TRUE(strict.entries.isEmpty());
    // These are the 4 entries and the 2 duplicates of the walk above. Strict mode's test comes
    // before the duplicate check, so even the address already loaded counts as excluded here.
    EXPECT_EQ(strict.excluded, 6);
}

TEST(M3uWalk, GroupTable)
{
    // The first row holds two groups and Sport wins over Séries. Upper case and missing accents do
    // not matter, and a title that fits no group, or an empty one, falls to Autres.
    const std::vector<std::pair<const char*, const char*>> cases = {{"Sport Séries", "Sport"},
        {"Science", "Documentaires"}, {"DISCOVERY", "Documentaires"}, {"Cinéma", "Films"},
        {"Movies", "Films"}, {"Série TV", "Séries"}, {"series", "Séries"}, {"Infos", "Autres"},
        {"", "Autres"}};
    for (const auto& [title, category] : cases)
        EXPECT_EQ(m3uGroup(QString::fromUtf8(title)), QString::fromUtf8(category)) << title;
}

TEST(M3uWalk, SizeLimitAndEntryCap)
{
    QByteArray exact = "#EXTM3U\n";
    // Fills the file up to the limit: 8 bytes of header, then 9,999,992 '#' on a single line,
    // which gives no entry. The limit itself is accepted, and one byte more is refused.
    exact.append(QByteArray(maxPlaylistBytes - exact.size(), '#'));
    ASSERT_EQ(exact.size(), 10'000'000);
    EXPECT_TRUE(std::holds_alternative<PlaylistWalk>(walkPlaylist(exact, {}, false)));
    EXPECT_EQ(walkError(exact + '#'), "Fichier illisible ou supérieur à 10 Mo.");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.m3u"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exact);
    file.close();
    // The file reader keeps the same boundary as the walk: exactly the limit is read, one appended
    // byte is not. Closing the file first puts the written bytes on disk before they are read.
    EXPECT_TRUE(readLimitedFile(path, maxPlaylistBytes).has_value());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("#");
    file.close();
    EXPECT_FALSE(readLimitedFile(path, maxPlaylistBytes).has_value());

    QByteArray many = "#EXTM3U\n";
    for (int i = 0; i < 5005; ++i)
        many += "#EXTINF:-1,Chaine " + QByteArray::number(i) + "\nhttps://c.example/" +
            QByteArray::number(i) + "\n";
    const PlaylistWalk capped = walked(many, false);
    // Entries past the cap are dropped without an error. Numbering starts at 0, so the last of the
    // 5000 kept is 4999, and 5000 to 5004 are missing.
    EXPECT_EQ(capped.entries.size(), 5000);
    EXPECT_EQ(channelText(capped.entries.last(), "name"), "Chaine 4999");
}

namespace {

// Answers with a preset path instead of opening a dialog, and counts the requests, so that a test
// can tell whether the panel asked for a file.
class CountedFileDialog final : public platform::OpenFileDialog {
public:
    std::optional<QString> askOpenPath(const QString&, const QStringList&) override
    {
        ++asked;
        return path;
    }
    QString path;
    int asked = 0;
};

} // namespace

// The playlist is read and walked away from the event loop: the panel is busy
// from the moment the file is chosen until the walk comes back, and a second
// import meanwhile asks for nothing.
TEST(M3uImport, ThePanelIsBusyWhileThePlaylistIsRead)
{
    CountedFileDialog files;
    files.path = QStringLiteral(VELMORA_TEST_DATA_DIR "/m3u/strict.m3u");
    // The panel asks for its file through this instance, so it is set before the first import.
    platform::OpenFileDialog::setInstance(&files);
    TvPanelState panel;
    QSignalSpy ready(&panel, &TvPanelState::importReady);
    panel.importM3u();
    EXPECT_TRUE(panel.busy());
    // Called before the event loop has run again, so the first walk cannot have come back yet. The
    // count of 1 shows that the busy check comes before the dialog.
    panel.importM3u();
    EXPECT_EQ(files.asked, 1);
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_FALSE(panel.busy());
    // strict.m3u gives 4 entries in strict mode and 9 without it, so the panel imports in strict
    // mode here.
    EXPECT_EQ(ready.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(
        panel.statusText().startsWith(QStringLiteral("4 nouvelles entrées HTTPS détectées dans strict.m3u")));

    // A refused file comes back the same way, as the error line.
    files.path = QStringLiteral(VELMORA_TEST_DATA_DIR "/m3u/no_header.m3u");
    panel.importM3u();
    EXPECT_TRUE(panel.busy());
    // Waits on the busy state, which ends for a refusal too. The wait runs the event loop, without
    // which the result could not come back to the panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.busy(); }, 5000));
    EXPECT_EQ(panel.errorText(), QStringLiteral("En-tête M3U manquant."));
    // The dialog is a local of this test, so the instance must not keep pointing to it once the
    // test ends.
    platform::OpenFileDialog::setInstance(nullptr);
}

TEST(HdReport, ReadsEntriesWithEveryHeightForm)
{
    auto result = readHdReport(R"({"generatedAt":"x","channels":[
        {"id":"1","name":"A","categorySuggestion":"Sport","height":1080},
        {"id":"2","name":"B","categorySuggestion":"Autres","height":"720"},
        {"id":"3","name":"C","categorySuggestion":"Films"},
        {"id":"4","name":"D","categorySuggestion":"Films","height":null,"extra":true}]})");
    // Checked first because std::get throws when the variant holds the error text instead.
    ASSERT_TRUE(std::holds_alternative<QList<TvChannel>>(result));
    const auto& entries = std::get<QList<TvChannel>>(result);
    ASSERT_EQ(entries.size(), 4);
    QStringList heights;
    for (const TvChannel& entry : entries)
        heights.append(reviewHeight(entry));
    // A number and a string give the same kind of text, while a missing height and a null one both
    // become "?".
    EXPECT_EQ(heights, QStringList({"1080", "720", "?", "?"}));
    // Fields the reader does not know stay in the entry.
    EXPECT_TRUE(entries[3].contains("extra"));
}

TEST(HdReport, RefusedReports)
{
    EXPECT_EQ(reportError(R"([])"), "Liste channels manquante.");
    EXPECT_EQ(reportError(R"({"channels":{}})"), "Liste channels manquante.");
    // The three fields must be present as strings: a numeric id, a missing suggestion and an entry
    // that is not an object all get the same sentence.
    EXPECT_EQ(reportError(R"({"channels":[{"id":12,"name":"A","categorySuggestion":"Sport"}]})"),
        "Entrées invalides.");
    EXPECT_EQ(reportError(R"({"channels":[{"id":"1","name":"A"}]})"), "Entrées invalides.");
    EXPECT_EQ(reportError(R"({"channels":["x"]})"), "Entrées invalides.");
    EXPECT_TRUE(reportError(R"({"channels":[],})").startsWith("JSON invalide"));
    EXPECT_TRUE(reportError("{\"channels\":[{\"id\":\"\xff\"}]}").startsWith("UTF-8 invalide"));
    // The size is tested before the content: a short text of blanks is described as an empty file
    // instead.
    EXPECT_EQ(reportError(std::string(2'000'001, ' ')), "Fichier illisible ou trop volumineux.");

    // An entry takes 51 bytes and a comma, so 5001 of them make about 260 KB. That is far below
    // the size limit, which leaves the number of entries as the only reason for the refusal.
    const auto many = [](int count) {
        std::string json = R"({"channels":[)";
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + std::string(R"({"id":"x","name":"n","categorySuggestion":"Autres"})");
        return json + "]}";
    };
    EXPECT_EQ(reportError(many(5000)), QString());
    EXPECT_EQ(reportError(many(5001)), "Entrées invalides.");
}

// Reports that once ended the program: a number beyond a double, nesting
// far past the reader's depth (180 KB, well under the size limit), and the
// other malformed forms. Each is a description for the error line.
TEST(HdReport, HostileReportsAreDescribed)
{
    // Builds an otherwise valid report whose height is wrapped depth times; nested(2, "[", "]")
    // ends in "height":[[1]]}]}. Opening and closing parts are passed separately so that objects
    // can be nested as well as arrays.
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string json = R"({"channels":[{"id":"1","name":"n","categorySuggestion":"Autres","height":)";
        for (int i = 0; i < depth; ++i)
            json += open;
        json += "1";
        for (int i = 0; i < depth; ++i)
            json += close;
        return json + "}]}";
    };
    const std::string deep = nested(90'000, "[", "]");
    ASSERT_LT(deep.size(), static_cast<size_t>(maxReportBytes));
    const QString tooDeep = QStringLiteral("JSON trop imbriqué (plus de 1024 niveaux).");
    const QString badNumber = QStringLiteral("JSON invalide : nombre mal formé ou hors limites.");
    const QString syntax = QStringLiteral("JSON invalide : syntaxe incorrecte.");
    // The expected sentence depends on the whole text. 90,000 brackets are too deep when they are
    // closed, but a syntax error when they are not. A leading zero counts as a malformed number,
    // like a value out of range. The byte position starts at 0: {"channels":[{"id":" takes bytes 0
    // to 19, so the encoded surrogate begins at byte 20.
    const std::vector<std::pair<std::string, QString>> cases = {
        {R"({"channels":[],"x":1e400})", badNumber},
        {R"({"channels":[{"id":"1","name":"n","categorySuggestion":"Autres","height":-1e400}]})", badNumber},
        {R"({"channels":[],"x":01})", badNumber},
        {deep, tooDeep},
        {nested(90'000, R"({"a":)", "}"), tooDeep},
        {std::string(90'000, '[') + std::string(90'000, ']'), tooDeep},
        {std::string(90'000, '['), syntax},
        {R"({"channels":[],})", syntax},
        {R"({"channels":[]} {})", syntax},
        {R"({"channels":[NaN]})", syntax},
        {R"({"channels":["\x"]})", syntax},
        {"", QStringLiteral("JSON invalide : fichier vide.")},
        {"  \n ", QStringLiteral("JSON invalide : fichier vide.")},
        {"{\"channels\":[{\"id\":\"\xed\xa0\x80\"}]}", QStringLiteral("UTF-8 invalide à l’octet 20.")},
    };
    for (const auto& [json, description] : cases)
        EXPECT_EQ(reportError(json), description) << json.substr(0, 60);
}

// Nesting within the reader's depth is read, and every text the review list
// shows from it stays bounded.
TEST(HdReport, NestingWithinTheDepthIsRead)
{
    std::string height;
    // With the report object, the channel list and the entry around them, 1000 arrays make 1003
    // levels, just under the 1024 of the depth message.
    for (int i = 0; i < 1000; ++i)
        height += "[";
    height += "720";
    for (int i = 0; i < 1000; ++i)
        height += "]";
    // The leading byte order mark is accepted for reports too. The value of y is the largest
    // unsigned 64-bit integer; it must come back digit for digit below, which a double could not
    // hold.
    auto result = readHdReport(QByteArray::fromStdString(
        "\xEF\xBB\xBF"
        R"({"channels":[{"id":"1","name":"n","categorySuggestion":"Autres","height":)" +
        height + R"(,"x":{"y":18446744073709551615}}]})"));
    ASSERT_TRUE(std::holds_alternative<QList<TvChannel>>(result)) << std::get<QString>(result).toStdString();
    const auto& entries = std::get<QList<TvChannel>>(result);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(reviewHeight(entries[0]), QString::fromStdString(height));
    EXPECT_EQ(jsonValueText(entries[0]["x"]), R"({"y":18446744073709551615})");
    // The entry stands as both review and channel. It has no source type, address or rights note,
    // so it cannot be activated.
    EXPECT_TRUE(activatableHdChannels(entries, entries).isEmpty());
}

TEST(HdReport, ActivationTable)
{
    const auto channel = [](const std::string& json) { return TvChannel::parse(json); };
    // The first record meets every condition. Those after it cover an active channel, a refused
    // type, a plain http address and a blank rights note; "excl" and "demo" are fine here and are
    // ruled out by their review entries. The id 12 is a number on purpose, and "twice" has both an
    // inactive and an active record.
    const QList<TvChannel> channels = {
        channel(R"({"id":"ok","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"Accord"})"),
        channel(R"({"id":"on","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"A","isActive":true})"),
        channel(R"({"id":"rtmp","sourceType":"RTMP","sourceUrl":"https://a","rightsNote":"A"})"),
        channel(R"({"id":"http","sourceType":"DASH","sourceUrl":"http://a","rightsNote":"A"})"),
        channel(R"({"id":"blank","sourceType":"OFFICIAL","sourceUrl":"https://a","rightsNote":"  "})"),
        channel(R"({"id":"excl","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"A"})"),
        channel(R"({"id":"demo","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"A"})"),
        channel(R"({"id":12,"sourceType":"OFFICIAL","sourceUrl":"https://a","rightsNote":"A"})"),
        channel(R"({"id":"twice","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"A"})"),
        channel(
            R"({"id":"twice","sourceType":"HLS","sourceUrl":"https://a","rightsNote":"A","isActive":true})"),
    };
    const auto entry = [](const char* id, const char* suggestion = "Sport", bool excluded = false) {
        TvChannel e = {{"id", id}, {"name", id}, {"categorySuggestion", suggestion}};
        if (excluded)
            e["excludedFromPublicCandidates"] = true;
        return e;
    };
    // "ok" is listed twice but must come out once, and "unknown" has no channel. The text "12" has
    // to find the numeric id 12, since ids are compared as text. "twice" is not offered, as one of
    // its records is already active.
    const QList<TvChannel> review = {entry("ok"), entry("ok", "Films"), entry("on"), entry("rtmp"),
        entry("http"), entry("blank"), entry("excl", "Sport", true), entry("demo", "Démonstration"),
        entry("unknown"), entry("12"), entry("twice")};
    EXPECT_EQ(names(activatableHdChannels(review, channels), "id"), QStringList({"ok", "12"}));
}

TEST(ChannelRules, QualityAndFrenchFilters)
{
    // Leaves the search text empty, so that only the quality and the French filter decide.
    const auto visible = [](const char* name, const QString& quality, bool french = false,
                             const char* category = "") {
        const TvChannel channel = {{"name", name}, {"category", category}};
        return channelVisible(channel, {}, french, quality);
    };
    const QString wide = QStringLiteral("720p à 1800p");
    const QString high = QStringLiteral("1080p à 1800p");
    const QString none = QStringLiteral("Non renseignée");
    // "4K" is not read as a height, so the channel is in neither range and counts as having no
    // stated quality. The ranges include their upper end: 1800p passes and 2160p does not.
    EXPECT_FALSE(visible("Arte 4K", wide));
    EXPECT_FALSE(visible("Arte 4K", high));
    EXPECT_TRUE(visible("Arte 4K", none));
    EXPECT_TRUE(visible("M6 1800p", wide));
    EXPECT_TRUE(visible("M6 1800p", high));
    EXPECT_FALSE(visible("M6 2160p", wide));
    EXPECT_FALSE(visible("M6 2160p", high));
    EXPECT_TRUE(visible("TF1 720 P", wide));
    EXPECT_FALSE(visible("TF1 720p", high));
    EXPECT_FALSE(visible("TF1 720p", none));

    const QString all = QStringLiteral("Toutes");
    // FR and France count as whole words, in the name or the category, and digits may follow, as
    // in FRANCE24. The "fr" inside Afrique does not match, nor does France with letters right
    // after it.
    EXPECT_TRUE(visible("TF1 FR", all, true));
    EXPECT_TRUE(visible("FRANCE24", all, true));
    EXPECT_TRUE(visible("Info", all, true, "France"));
    EXPECT_FALSE(visible("Afrique", all, true));
    EXPECT_FALSE(visible("Franceinfo", all, true));

    const TvChannel named = {{"name", "Canal Plus"}};
    EXPECT_TRUE(channelVisible(named, QStringLiteral("plus"), false, all));
    EXPECT_FALSE(channelVisible(named, QStringLiteral("arte"), false, all));
}

TEST(ChannelRules, EditorChecks)
{
    QVariantMap fields = {{"name", " TF1 "}, {"number", ""}, {"category", "Autres"}, {"sourceType", "HLS"},
        {"sourceUrl", "https://tf1.example/live.m3u8"}, {"logoUrl", ""}, {"epgId", ""}, {"rightsNote", " "}};
    // The rights note is only a blank here, which HLS does not allow. Changing the type alone to
    // OFFICIAL makes the same fields valid.
    EXPECT_FALSE(editorRecord(fields));
    fields["sourceType"] = "OFFICIAL";
    const auto record = editorRecord(fields);
    ASSERT_TRUE(record);
    // The text fields are trimmed, and an empty number becomes null instead of 0 or an empty
    // string.
    EXPECT_EQ(record->dump(),
        R"({"name":"TF1","number":null,"category":"Autres","sourceType":"OFFICIAL",)"
        R"("sourceUrl":"https://tf1.example/live.m3u8","logoUrl":"","epgId":"","rightsNote":""})");
    fields["number"] = "12a";
    EXPECT_FALSE(editorRecord(fields));
    fields["number"] = " 12 ";
    EXPECT_EQ((*editorRecord(fields))["number"], 12);
    // The number is still the accepted " 12 ", so the http address is the only reason for this
    // refusal.
    fields["sourceUrl"] = "http://tf1.example";
    EXPECT_FALSE(editorRecord(fields));
}

namespace {

QCoro::Task<void> fakeSend(QList<TvChannel>* sent, int failAt, TvChannel channel)
{
    // Recorded before the failure, so a refused channel is in the list too: failing at 30 leaves
    // 30 sent but 29 done. failAt counts from 1, and -1 matches no size.
    sent->append(channel);
    if (sent->size() == failAt)
        throw MessageError(QStringLiteral("Serveur indisponible"));
    co_return;
}

} // namespace

TEST(BulkSteps, ImportProgressAndStopAtFirstFailure)
{
    QList<TvChannel> entries;
    for (int i = 0; i < 45; ++i)
        entries.append(TvChannel{{"name", "C" + std::to_string(i)}});
    QList<TvChannel> sent;
    QList<int> shown;
    const ChannelSend ok = [&](TvChannel channel) { return fakeSend(&sent, -1, channel); };
    const ProgressShown progress = [&](int done, int) { shown.append(done); };
    EXPECT_EQ(test::runTask(importChannels(entries, QStringLiteral("Accord"), ok, progress)), 45);
    // Progress is shown after every 20 channels and once more at the end, so 45 entries give 20,
    // 40 and 45.
    EXPECT_EQ(shown, QList<int>({20, 40, 45}));
    EXPECT_EQ(sent[0].dump(), R"({"name":"C0","rightsNote":"Accord"})");

    // fakeSend finds its failure by the size of this list, so the 45 channels of the first run
    // have to go.
    sent.clear();
    shown.clear();
    const ChannelSend failing = [&](TvChannel channel) { return fakeSend(&sent, 30, channel); };
    try {
        test::runTask(importChannels(entries, QStringLiteral("Accord"), failing, progress));
        ADD_FAILURE() << "the step did not stop";
    } catch (const BulkStepError& error) {
        // What the panel's error line shows: the step's own text, whole.
        EXPECT_EQ(failureText(error), "29 / 45 chaînes importées avant erreur : Serveur indisponible");
    }
    EXPECT_EQ(sent.size(), 30);
    // The 30th channel fails before the next report at 40, and no final count is shown after a
    // failure.
    EXPECT_EQ(shown, QList<int>({20}));
}

TEST(BulkSteps, ActivationStopsAtFirstFailureWithItsCount)
{
    const QList<TvChannel> eligible = {
        TvChannel{{"id", "a"}}, TvChannel{{"id", "b"}}, TvChannel{{"id", "c"}}};
    QList<TvChannel> sent;
    QList<int> shown;
    const ChannelSend failing = [&](TvChannel change) { return fakeSend(&sent, 2, change); };
    const ProgressShown progress = [&](int done, int) { shown.append(done); };
    try {
        test::runTask(activateChannels(eligible, failing, progress));
        ADD_FAILURE() << "the step did not stop";
    } catch (const BulkStepError& error) {
        EXPECT_EQ(failureText(error), "1 / 3 chaînes activées. Arrêt sur erreur : Serveur indisponible");
    }
    EXPECT_EQ(sent.size(), 2);
    // The change sent holds just the id and the new state, not the whole channel.
    EXPECT_EQ(sent[0].dump(), R"({"id":"a","isActive":true})");
    // Activation reports after each channel, unlike the import's steps of 20. The second send
    // fails, so only 1 is shown and the third channel is not tried.
    EXPECT_EQ(shown, QList<int>({1}));
}
