// The Windows update against a real HTTPS server: which manifests make an
// offer, how numbers and addresses are judged, and how the installer is
// downloaded and handed over.
#include "services/windows_update_service.h"

#include "fake_clock.h"
#include "http_failure.h"
#include "platform/process_launcher.h"
#include "platform/window_manager.h"
#include "run_task.h"
#include "scripted_server.h"
#include "services/file_system_error.h"
#include "wait_until.h"
#include "utils/json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::httpFailure;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;

namespace {

// The same path that manifestUrl() puts after the catalog's scheme, host and port; a reply
// scripted under another target would not answer check().
const std::string kManifestPath = "/downloads/windows/version.json";

// Stands in for the platform launcher: nothing is run, and the answer is whatever succeeds holds.
// The events pointer is used without a null test, so it has to be set before the first
// startDetached(); InstalledFakes does that.
class FakeLauncher final : public platform::ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // The attempt is recorded before the result is returned, so a start that fails still
        // leaves "start" in the list. The last check of StartsTheInstallerThenDestroysTheWindow
        // counts on this.
        calls.push_back({program, arguments});
        events->push_back("start");
        return succeeds;
    }
    struct Call {
        QString program;
        QStringList arguments;
    };
    std::vector<Call> calls;
    std::vector<std::string>* events = nullptr;
    bool succeeds = true;
};

// Writes the window calls that matter to an update into the shared list, with a different text for
// each value of the close flag. The flag begins as true, so a test sees the service lift it. The
// full-screen calls leave no trace.
class FakeWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool) override { }
    bool isFullScreen() const override { return false; }
    void setPreventClose(bool prevent) override
    {
        preventClose = prevent;
        events->push_back(prevent ? "prevent close" : "allow close");
    }
    bool isPreventClose() const override { return preventClose; }
    void destroyWindow() override { events->push_back("destroy"); }
    bool preventClose = true;
    std::vector<std::string>* events = nullptr;
};

// The fake launcher and window manager, installed for one test, writing to one list.
struct InstalledFakes {
    // Both fakes get their list before they are installed, so a call that comes through the
    // installed instance finds a valid pointer.
    InstalledFakes()
    {
        launcher.events = &events;
        windows.events = &events;
        platform::ProcessLauncher::setInstance(&launcher);
        platform::WindowManager::setInstance(&windows);
    }
    // The body of a destructor runs before the members are destroyed, so the process-wide
    // instances are cleared while the fakes still exist and never point at dead objects.
    ~InstalledFakes()
    {
        platform::ProcessLauncher::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
    }
    // A copy's fakes would still write to the first object's list, and its destructor would
    // uninstall fakes that are in use.
    InstalledFakes(const InstalledFakes&) = delete;
    InstalledFakes& operator=(const InstalledFakes&) = delete;

    // Declared first, so it is destroyed after the two fakes that point to it. The structured
    // binding in StartsTheInstallerThenDestroysTheWindow also depends on this order: events,
    // launcher, windows.
    std::vector<std::string> events;
    FakeLauncher launcher;
    FakeWindowManager windows;
};

// Gives each test its own TLS server and its own temporary folder, and points the service at both.
// The service keeps its settings statically, so they outlive a test unless they are put back.
class WindowsUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server comes first because origin(), used for the settings below, reads its port.
        server = ScriptedServer::withTls();
        ASSERT_TRUE(temp.isValid());
        WindowsUpdateService::setSettings(settingsFor(origin()));
    }
    // Without this, the next test in the process would inherit an origin whose server is gone and
    // a folder that has been removed.
    void TearDown() override { WindowsUpdateService::setSettings(WindowsUpdateSettings::fromBuild()); }

    // The certificate names localhost, which is then the catalog host.
    QString origin() const { return QStringLiteral("https://localhost:%1").arg(server->port()); }
    std::string localUrl(const std::string& path) const { return origin().toStdString() + path; }

    // The baseline the tests start from and then change in one or two fields. The installed
    // version is 1.3.87+122, so manifest build 123 is newer and 122 is not. The signature check
    // accepts any file; tests about signatures replace it.
    WindowsUpdateSettings settingsFor(const QString& catalogOrigin) const
    {
        WindowsUpdateSettings s;
        s.catalogOrigin = catalogOrigin;
        s.webDomain = QStringLiteral("velmora.fr");
        s.formerWebDomain = QStringLiteral("korvale.fr");
        s.versionText = QStringLiteral("1.3.87+122");
        s.tempFolder = temp.path();
        // The scripted server's certificate comes from a test authority, which the client has to
        // be told about for the TLS handshake to succeed.
        s.extraCaCertificates = QSslCertificate::fromPath(test::testCaFile());
        s.publisher = QStringLiteral("Velmora Test Publisher");
        s.signatureTrusted = [](const QString&, const QString&) { return true; };
        return s;
    }

    // Where download() is expected to write: for 1.4.0, Velmora-Update/Velmora-Setup-1.4.0.exe
    // under the temporary folder. The name comes from the service itself, so the naming rule is
    // not tested here but in NamesTheInstallerFromTheVersion.
    QString installerPath(const QString& version) const
    {
        return temp.filePath(
            QStringLiteral("Velmora-Update/") + WindowsUpdateService::installerFileName(version));
    }

    // The version is fixed at 1.4.0, so each download of a test lands on the same file. That is
    // what lets a test see an earlier file replaced or removed. The notes are empty and the update
    // is not mandatory.
    WindowsUpdateInfo offerFor(const std::string& path) const
    {
        return {QStringLiteral("1.4.0"), QString::fromStdString(localUrl(path)), {}, false};
    }

    std::unique_ptr<ScriptedServer> server;
    QTemporaryDir temp;
};

// Build, version and extra go in as raw JSON, so the caller chooses the type: R"("1.4.0")" is a
// text, null is null, 123.5 is a number. Only the address is quoted here. Extra replaces both
// default members, so a case that passes just "mandatory" has no notes. It must not be empty,
// since a comma is written before it.
std::string manifest(const std::string& build, const std::string& version, const std::string& url,
    const std::string& extra = R"("notes":"  Corrections.  ","mandatory":false)")
{
    return "{\"build\":" + build + ",\"version\":" + version + ",\"url\":\"" + url + "\"," + extra + "}";
}

} // namespace

TEST_F(WindowsUpdateServiceTest, OffersOnlyWhatTheManifestAllows)
{
    // No port here, while the catalog origin has the server's port: an offer is judged by host
    // name, and the port does not count.
    const std::string installer = "https://localhost/downloads/windows/Velmora-Setup-1.4.0.exe";
    struct Case {
        const char* name;
        Reply reply;
        std::optional<WindowsUpdateInfo> offer;
    };
    // The default manifest's notes have two spaces on each side; the expected offer has them
    // trimmed.
    const WindowsUpdateInfo offered{
        QStringLiteral("1.4.0"), QString::fromStdString(installer), QStringLiteral("Corrections."), false};
    auto offeredAt = [&](const std::string& url) {
        WindowsUpdateInfo info = offered;
        info.url = QString::fromStdString(url);
        return info;
    };
    // Each row departs from the accepted manifest in one point. With 122 installed, 123 makes an
    // offer, while 123.5 and 123.0 are read as 0 and so count as older. A wrongly typed
    // "mandatory" does not cancel the offer, it only reads as false. The row with status 500
    // carries a manifest that would otherwise be accepted, so the status alone decides it.
    const std::vector<Case> cases = {
        {"newer build", Reply::json(200, manifest("123", R"("1.4.0")", installer)), offered},
        {"equal build", Reply::json(200, manifest("122", R"("1.4.0")", installer)), std::nullopt},
        {"older build", Reply::json(200, manifest("121", R"("1.4.0")", installer)), std::nullopt},
        {"build as the text 123", Reply::json(200, manifest(R"("123")", R"("1.4.0")", installer)), offered},
        {"build 123.5", Reply::json(200, manifest("123.5", R"("1.4.0")", installer)), std::nullopt},
        {"build 123.0", Reply::json(200, manifest("123.0", R"("1.4.0")", installer)), std::nullopt},
        {"no build", Reply::json(200, R"({"version":"1.4.0","url":")" + installer + "\"}"), std::nullopt},
        {"empty version", Reply::json(200, manifest("123", R"("   ")", installer)), std::nullopt},
        {"null version", Reply::json(200, manifest("123", "null", installer)), std::nullopt},
        {"version trimmed", Reply::json(200, manifest("123", R"("  1.4.0 ")", installer)), offered},
        {"http address", Reply::json(200, manifest("123", R"("1.4.0")", "http://localhost/setup.exe")),
            std::nullopt},
        {"subdomain of the catalog host",
            Reply::json(200, manifest("123", R"("1.4.0")", "https://cdn.localhost/setup.exe")), std::nullopt},
        {"host ending with the domain's letters",
            Reply::json(200, manifest("123", R"("1.4.0")", "https://evilvelmora.fr/setup.exe")),
            std::nullopt},
        {"subdomain of the former domain",
            Reply::json(200, manifest("123", R"("1.4.0")", "https://dl.korvale.fr/setup.exe")),
            offeredAt("https://dl.korvale.fr/setup.exe")},
        {"mandatory", Reply::json(200, manifest("123", R"("1.4.0")", installer, R"("mandatory":true)")),
            WindowsUpdateInfo{offered.version, offered.url, {}, true}},
        {"mandatory as the text true",
            Reply::json(200, manifest("123", R"("1.4.0")", installer, R"("mandatory":"true")")),
            WindowsUpdateInfo{offered.version, offered.url, {}, false}},
        {"an array", Reply::json(200, "[" + manifest("123", R"("1.4.0")", installer) + "]"), std::nullopt},
        {"no JSON", Reply::text(200, "<html>maintenance</html>"), std::nullopt},
        {"error status", Reply::json(500, manifest("123", R"("1.4.0")", installer)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new reply takes the place of the previous case's reply on the same path, so the
        // cases run one after the other against one server.
        server->on("GET", kManifestPath, c.reply);
        EXPECT_EQ(runTask(WindowsUpdateService::check()), c.offer);
    }

    // Every check asks the catalog origin, for JSON, with no credentials.
    const auto requests = server->requests();
    // One request per case also shows that a failed check is not repeated. It must be an ASSERT,
    // since the lines below index the list.
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0].target, kManifestPath);
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
}

TEST_F(WindowsUpdateServiceTest, NoServerMeansNoOffer)
{
    // Taken while the server still runs, so that the settings name a port on which nothing answers
    // any more.
    const QString gone = origin();
    server->stop();
    WindowsUpdateService::setSettings(settingsFor(gone));
    EXPECT_EQ(runTask(WindowsUpdateService::check()), std::nullopt);

    // Without version information nothing is asked; a version without a build reads as build 0.
    auto fresh = ScriptedServer::withTls();
    // Build 1 is the smallest that beats build 0. The same manifest therefore makes an offer once
    // the version text is "1.3.87", and the empty version text has to be what stops the first
    // check.
    fresh->on(
        "GET", kManifestPath, Reply::json(200, manifest("1", R"("1.4.0")", "https://localhost/setup.exe")));
    WindowsUpdateSettings unknown = settingsFor(QStringLiteral("https://localhost:%1").arg(fresh->port()));
    unknown.versionText.clear();
    WindowsUpdateService::setSettings(unknown);
    EXPECT_EQ(runTask(WindowsUpdateService::check()), std::nullopt);
    // Tells "nothing was asked" apart from "asked and refused", which would give the same empty
    // result.
    EXPECT_EQ(fresh->requestCount(), 0u);
    unknown.versionText = QStringLiteral("1.3.87");
    WindowsUpdateService::setSettings(unknown);
    EXPECT_TRUE(runTask(WindowsUpdateService::check()).has_value());
    EXPECT_EQ(WindowsUpdateService::buildNumber(unknown.versionText), 0);
    EXPECT_EQ(WindowsUpdateService::buildNumber(QStringLiteral("1.3.87+122")), 122);
    // Everything after the plus sign has to be a number: "12b" gives 0, not 12.
    EXPECT_EQ(WindowsUpdateService::buildNumber(QStringLiteral("1.3.87+12b")), 0);
}

TEST(WindowsUpdateNumbers, ReadsBuildsAsTheManifestTableSays)
{
    // What counts is how the value is written: a whole number, or a text holding one with an
    // optional sign and spaces around it. 123.0 and 1e3 are whole in value but still give 0. The
    // twenty nines exceed the largest qint64, about 9.2e18, and give 0 instead of a clamped value.
    // As 0 is not above build 122, an unreadable build makes no offer.
    const std::vector<std::pair<const char*, qint64>> cases = {
        {"123", 123},
        {R"("123")", 123},
        {R"(" 123 ")", 123},
        {R"("-4")", -4},
        {"123.5", 0},
        {"123.0", 0},
        {"1e3", 0},
        {R"("0x7B")", 0},
        {R"("12a")", 0},
        {R"("")", 0},
        {"null", 0},
        {"true", 0},
        {"[123]", 0},
        {R"({"n":123})", 0},
        {R"("99999999999999999999")", 0},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        // The value is parsed as a member of a small object, such as {"v":123.5}, so asInt()
        // receives what the JSON reader really produces for each type.
        const JsonDocument doc = JsonDocument::parse(std::string(R"({"v":)") + json + "}");
        EXPECT_EQ(WindowsUpdateService::asInt(*doc.object().find("v")), expected);
    }
}

TEST(WindowsUpdateAddresses, TrustsTheCatalogHostAndBothWebDomains)
{
    WindowsUpdateSettings s;
    s.catalogOrigin = QStringLiteral("https://catalog.velmora.fr");
    s.webDomain = QStringLiteral("velmora.fr");
    s.formerWebDomain = QStringLiteral("korvale.fr");
    // Scheme and host are compared without regard to case; port, user name and query do not count.
    // A subdomain needs the dot before the domain: dl.velmora.fr ends in ".velmora.fr",
    // evilvelmora.fr only in "velmora.fr". The domain must also be the end of the host, which
    // rules out velmora.fr.evil.com. Addresses with no host or no scheme are refused.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://catalog.velmora.fr/downloads/windows/Velmora-Setup-1.4.0.exe", true},
        {"HTTPS://CATALOG.Velmora.FR/setup.exe", true},
        {"https://catalog.velmora.fr:8443/setup.exe?x=1", true},
        {"https://user@catalog.velmora.fr/setup.exe", true},
        {"https://velmora.fr/setup.exe", true},
        {"https://dl.velmora.fr/setup.exe", true},
        {"https://a.b.velmora.fr/setup.exe", true},
        {"https://korvale.fr/setup.exe", true},
        {"https://dl.korvale.fr/setup.exe", true},
        {"http://catalog.velmora.fr/setup.exe", false},
        {"ftp://velmora.fr/setup.exe", false},
        {"https://evilvelmora.fr/setup.exe", false},
        {"https://notkorvale.fr/setup.exe", false},
        {"https://velmora.fr.evil.com/setup.exe", false},
        {"https://velmora.frx/setup.exe", false},
        {"https:///setup.exe", false},
        {"setup.exe", false},
        {"", false},
        {"https://exa mple.com/setup.exe", false},
    };
    // The catalog host alone is trusted, not its subdomains, when it lies outside the web domains.
    WindowsUpdateSettings elsewhere = s;
    // The catalog host in s is itself a subdomain of velmora.fr, so s cannot show which rule let
    // an address through. This copy moves only the catalog and keeps both web domains.
    elsewhere.catalogOrigin = QStringLiteral("https://media.example.net:8443");
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(WindowsUpdateService::isAllowedDownloadUrl(QString::fromUtf8(url), s), allowed);
    }
    EXPECT_TRUE(WindowsUpdateService::isAllowedDownloadUrl(
        QStringLiteral("https://media.example.net/a.exe"), elsewhere));
    EXPECT_FALSE(WindowsUpdateService::isAllowedDownloadUrl(
        QStringLiteral("https://cdn.media.example.net/a.exe"), elsewhere));
    // The manifest address keeps the port 8443, although the same port plays no part in the
    // download check above.
    EXPECT_EQ(elsewhere.manifestUrl(),
        QStringLiteral("https://media.example.net:8443/downloads/windows/version.json"));
}

TEST(WindowsUpdateFiles, NamesTheInstallerFromTheVersion)
{
    // Each character that is not kept becomes one underscore, and neighbours are not merged: in
    // "1.4.0 (beta)" the space and the bracket give two. Slashes, backslashes and colons are
    // replaced, so a version full of ".." stays a plain file name and cannot lead out of the
    // update folder. The é gives one underscore, not one per UTF-8 byte.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("1.4.0"), QStringLiteral("Velmora-Setup-1.4.0.exe")},
        {QStringLiteral("1.4.0 (beta)"), QStringLiteral("Velmora-Setup-1.4.0__beta_.exe")},
        {QStringLiteral("1.4_rc-2"), QStringLiteral("Velmora-Setup-1.4_rc-2.exe")},
        {QStringLiteral("..\\..\\x/y:z"), QStringLiteral("Velmora-Setup-.._.._x_y_z.exe")},
        {QStringLiteral("1.4é"), QStringLiteral("Velmora-Setup-1.4_.exe")},
    };
    for (const auto& [version, name] : cases)
        EXPECT_EQ(WindowsUpdateService::installerFileName(version), name) << version.toStdString();
}

TEST_F(WindowsUpdateServiceTest, AcceptsAnInstallerFromTheFloorUp)
{
    // 102,400 bytes, 100 times 1024, is the smallest size accepted; the second half of the test
    // sends 102,399.
    server->on("GET", "/setup.exe", Reply::bytes(200, std::string(102400, 'M')));
    std::vector<std::pair<qint64, qint64>> progress;
    const QString file = runTask(WindowsUpdateService::download(offerFor("/setup.exe"),
        [&](qint64 received, qint64 total) { progress.emplace_back(received, total); }));
    // Both sides are cleaned so that a difference in how the path is written does not fail the
    // comparison.
    EXPECT_EQ(QDir::cleanPath(file), QDir::cleanPath(installerPath(QStringLiteral("1.4.0"))));
    EXPECT_EQ(QFileInfo(file).size(), 102400);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(qint64(102400), qint64(102400)));

    // One byte less is no installer: refused, and the small file stays until the next attempt.
    server->on("GET", "/setup.exe", Reply::bytes(200, std::string(102399, 'M')));
    // A try block instead of EXPECT_THROW, because the message and the empty path of the error are
    // checked too.
    try {
        runTask(WindowsUpdateService::download(offerFor("/setup.exe")));
        ADD_FAILURE() << "a 102,399-byte installer was accepted";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Installateur téléchargé invalide."));
        EXPECT_TRUE(e.path().isEmpty());
    }
    // This size also shows that the second download replaced the 102,400-byte file of the first,
    // which had the same path.
    EXPECT_EQ(QFileInfo(installerPath(QStringLiteral("1.4.0"))).size(), 102399);
}

TEST_F(WindowsUpdateServiceTest, RefusesAnInstallerPastTheCeilingAndLeavesNoFile)
{
    // Announced past the ceiling: refused at the headers. Without a length
    // (1 GiB streamed): refused once the file passes it.
    const std::size_t past = std::size_t(WindowsUpdateService::maximumInstallerBytes) + 1;
    // Kept in a variable of its own because the end of the test reads how much was sent, after
    // copies of the reply have gone to the case list and the server.
    const Reply stream = Reply::chunkedStream(200, std::size_t(1) << 30, 65536, "application/octet-stream");
    struct Case {
        const char* name;
        Reply reply;
    };
    // The first reply sends two bytes, announces the full size and then stalls, so a refusal that
    // waited for the body would not come from the size. The second announces nothing, so only
    // counting what arrives can stop it.
    const std::vector<Case> cases{{"announced", Reply::stallBody(200, "MZ", past)}, {"streamed", stream}};
    for (const Case& c : cases) {
        server->on("GET", "/setup.exe", c.reply);
        const http::HttpException failure =
            httpFailure(WindowsUpdateService::download(offerFor("/setup.exe")));
        EXPECT_EQ(failure.kind(), http::HttpErrorKind::badResponse) << c.name;
        EXPECT_NE(std::string(failure.what()).find("trop volumineuse"), std::string::npos)
            << c.name << ": " << failure.what();
        EXPECT_FALSE(QFileInfo::exists(installerPath(QStringLiteral("1.4.0")))) << c.name;
    }
    // The transfer was cut soon after the limit. The extra half leaves room for data the server
    // had already sent when the client stopped reading.
    EXPECT_LT(stream.streamed->load(), std::size_t(WindowsUpdateService::maximumInstallerBytes) * 3 / 2);
}

// A host that trickles holds the modal dialog only so long: below the floor
// rate over a minute, or past the time limit however steady, the download
// fails as a silence does, and leaves no file.
TEST_F(WindowsUpdateServiceTest, ATrickleOrAnEndlessDownloadFailsAsAStall)
{
    using namespace std::chrono_literals;
    // In the first case the limit of two hours is far away, so only the floor rate can end the
    // download. In the second the limit of 30 seconds falls before the floor window has passed, so
    // only the limit can. The text in why tells the two apart, as both give the same error kind.
    const struct {
        const char* name;
        std::size_t sent; // then nothing more
        std::chrono::milliseconds limit;
        qint64 endsAtMs;
        const char* why;
    } cases[] = {
        {"a byte now and then", 2, 2h, WindowsUpdateService::downloadFloorWindowMs, "débit trop faible"},
        {"past the time limit", 2, 30s, 30'000, "téléchargement trop long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsUpdateSettings settings = settingsFor(origin());
        settings.downloadTimeLimit = c.limit;
        WindowsUpdateService::setSettings(settings);
        // Two bytes arrive out of 4,194,304 announced, so the body never completes and the
        // connection stays open.
        server->on("GET", "/setup.exe", Reply::stallBody(200, std::string(c.sent, 'M'), 4 << 20));
        // Made before the download starts, so that its time is measured on this clock, and made
        // anew for each case.
        test::FakeClock clock;
        std::optional<http::HttpException> failure;
        bool ended = false;
        // A coroutine lambda reads its captures from the lambda object, so run has to outlive the
        // task; as a named local it does. Other exceptions are swallowed and leave failure empty,
        // which the ASSERT below reports, and ended is set in each case so that the wait finishes.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await WindowsUpdateService::download(offerFor("/setup.exe"));
            } catch (const http::HttpException& e) {
                failure = e;
            } catch (...) { }
            ended = true;
        };
        const std::size_t asked = server->requestCount();
        auto task = run();
        // The clock may move only once the request has reached the server; otherwise the time
        // would pass before the download is under way. The count is relative because the server
        // keeps counting across the cases.
        WAIT_EQ(server->requestCount(), asked + 1);
        // One millisecond short of the end, 29,999 of 30,000 in the second case. Events are
        // processed so that a timer that fired too early would show, then the last millisecond has
        // to end the download.
        clock.advance(c.endsAtMs - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ended) << "still within the rules";
        clock.advance(1);
        WAIT_UNTIL(ended);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), http::HttpErrorKind::receiveTimeout);
        EXPECT_NE(std::string(failure->what()).find(c.why), std::string::npos) << failure->what();
        EXPECT_FALSE(QFileInfo::exists(installerPath(QStringLiteral("1.4.0"))));
    }
}

TEST_F(WindowsUpdateServiceTest, ReplacesAnEarlierFileAndReportsAnUnknownSize)
{
    // No download has run yet in this test, so the folder does not exist and the old file could
    // not be opened without it.
    QDir().mkpath(temp.filePath(QStringLiteral("Velmora-Update")));
    QFile old(installerPath(QStringLiteral("1.4.0")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(300000, 'o'));
    old.close();

    // A chunked reply carries no Content-Length, so the client cannot know the total beforehand.
    // The length and letter differ from the old file's: had the new data been appended, the file
    // would hold 700,000 bytes.
    server->on("GET", "/setup.exe", Reply::chunked(200, std::string(400000, 'n')));
    std::vector<qint64> totals;
    const QString file = runTask(WindowsUpdateService::download(
        offerFor("/setup.exe"), [&](qint64, qint64 total) { totals.push_back(total); }));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(400000, 'n'));
    // Qt reports the size it counted with the very last bytes; until then it is unknown.
    ASSERT_GE(totals.size(), 2u);
    for (std::size_t i = 0; i + 1 < totals.size(); ++i)
        EXPECT_LE(totals[i], 0) << "no size was announced";
}

TEST_F(WindowsUpdateServiceTest, FollowsOnlyTrustedRedirects)
{
    // A second server without TLS, so that its request count can show whether the plain address
    // was ever contacted.
    auto plain = std::make_unique<ScriptedServer>();
    const std::string payload(120000, 'r');
    // Both servers offer the same 120,000 bytes, above the smallest accepted size, so a refusal
    // can only come from the address.
    server->on("GET", "/final.exe", Reply::bytes(200, payload));
    plain->on("GET", "/final.exe", Reply::bytes(200, payload));
    struct Case {
        const char* name;
        std::string location;
        bool followed;
    };
    // The second address reaches the same server on the same port under another host name: the
    // name decides, not the machine. The third keeps the host and changes the scheme.
    const std::vector<Case> cases = {
        {"same host", localUrl("/final.exe"), true},
        {"another host", "https://127.0.0.1:" + std::to_string(server->port()) + "/final.exe", false},
        {"plain http", "http://localhost:" + std::to_string(plain->port()) + "/final.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left from an earlier attempt never survives a refused download.
        QDir().mkpath(temp.filePath(QStringLiteral("Velmora-Update")));
        QFile stale(installerPath(QStringLiteral("1.4.0")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // 200,000 bytes against a payload of 120,000: in the followed case the size shows that the
        // new file took the old one's place.
        stale.write(QByteArray(200000, 's'));
        stale.close();

        server->on("GET", "/setup.exe", Reply::redirect(302, c.location));
        if (c.followed) {
            const QString file = runTask(WindowsUpdateService::download(offerFor("/setup.exe")));
            EXPECT_EQ(QFileInfo(file).size(), qint64(payload.size()));
        } else {
            const http::HttpException e = httpFailure(WindowsUpdateService::download(offerFor("/setup.exe")));
            EXPECT_EQ(e.kind(), http::HttpErrorKind::badResponse);
            // The error carries the status of the redirect itself, as no later reply exists.
            EXPECT_EQ(e.statusCode(), 302);
            EXPECT_FALSE(QFileInfo::exists(installerPath(QStringLiteral("1.4.0"))));
        }
    }
    EXPECT_EQ(plain->requestCount(), 0u) << "the refused hop is never asked";

    // An untrusted address is refused before anything is asked.
    server->clearRequests();
    const WindowsUpdateInfo foreign{QStringLiteral("1.4.0"),
        QStringLiteral("https://127.0.0.1:%1/final.exe").arg(server->port()), {}, false};
    httpFailure(WindowsUpdateService::download(foreign));
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(WindowsUpdateServiceTest, StartsTheInstallerThenDestroysTheWindow)
{
    InstalledFakes fakes;
    auto& [events, launcher, windows] = fakes;

    runTask(WindowsUpdateService::installAndQuit(QStringLiteral("/tmp/Velmora-Setup-1.4.0.exe")));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("/tmp/Velmora-Setup-1.4.0.exe"));
    EXPECT_EQ(launcher.calls[0].arguments,
        QStringList({QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
            QStringLiteral("/RESTARTAPPLICATIONS")}));
    // One list shared by both fakes is what makes the order visible. The installer must have
    // started before the window is released, and the close flag is lifted before the window is
    // destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "allow close", "destroy"}));

    // An installer whose signature is not trusted, or that cannot start, leaves the window.
    events.clear();
    WindowsUpdateSettings untrusted = settingsFor(origin());
    untrusted.signatureTrusted = [](const QString&, const QString&) { return false; };
    WindowsUpdateService::setSettings(untrusted);
    EXPECT_THROW(
        runTask(WindowsUpdateService::installAndQuit(QStringLiteral("/tmp/x.exe"))), FileSystemError);
    // The accepting check has to be back, or the next call would stop at the signature and never
    // reach the launcher.
    WindowsUpdateService::setSettings(settingsFor(origin()));
    launcher.succeeds = false;
    EXPECT_THROW(
        runTask(WindowsUpdateService::installAndQuit(QStringLiteral("/tmp/x.exe"))), FileSystemError);
    // The single "start" belongs to the second call, whose launch failed; the refused signature
    // stopped the first before the launcher. Neither call touched the window.
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
}

TEST_F(WindowsUpdateServiceTest, AnInstallerWhoseSignatureIsRefusedIsDeletedAndNeverStarted)
{
    InstalledFakes fakes;

    // Unsigned, signed by another publisher or with a revoked certificate: the
    // platform check refuses each the same way.
    QStringList asked;
    WindowsUpdateSettings refusing = settingsFor(origin());
    // Records what it is asked, then refuses. The service holds this lambda, and with it a
    // reference to asked, until TearDown() replaces the settings, so it must not be called after
    // the test body ends.
    refusing.signatureTrusted = [&asked](const QString& file, const QString& publisher) {
        asked << file << publisher;
        return false;
    };
    WindowsUpdateService::setSettings(refusing);
    QDir().mkpath(temp.filePath(QStringLiteral("Velmora-Update")));
    const QString file = installerPath(QStringLiteral("1.4.0"));
    QFile installer(file);
    ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
    installer.write(QByteArray(200000, 'x'));
    installer.close();

    EXPECT_THROW(runTask(WindowsUpdateService::installAndQuit(file)), FileSystemError);
    // The exact list shows that the check ran once, with the file about to be started and the
    // publisher from the settings.
    EXPECT_EQ(asked, QStringList({file, QStringLiteral("Velmora Test Publisher")}));
    EXPECT_FALSE(QFileInfo::exists(file)) << "a refused installer is not left to be started";
    EXPECT_TRUE(fakes.launcher.calls.empty());
    EXPECT_TRUE(fakes.events.empty()) << "the window stays";
}

TEST(WindowsUpdateSettings, AsksTheCatalogOriginForTheManifest)
{
    // The environment belongs to the whole process, and later fromBuild() calls, such as the one
    // in the fixture's TearDown(), would read what this test leaves there.
    const QByteArray before = qgetenv("VELMORA_CATALOG_URL");
    // Only scheme, host and port of the configured address are kept: "/api/" is dropped, the host
    // is put in lower case, and a port that is written out stays, even 443.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://catalog.velmora.fr", "https://catalog.velmora.fr/downloads/windows/version.json"},
        {"https://127.0.0.1:8443/api/", "https://127.0.0.1:8443/downloads/windows/version.json"},
        {"HTTPS://Catalog.Velmora.fr:443/", "https://catalog.velmora.fr:443/downloads/windows/version.json"},
    };
    for (const auto& [configured, manifestUrl] : cases) {
        // Set before fromBuild(), which reads the variable when it is called.
        qputenv("VELMORA_CATALOG_URL", configured);
        const WindowsUpdateSettings s = WindowsUpdateSettings::fromBuild();
        EXPECT_EQ(s.manifestUrl(), QString::fromUtf8(manifestUrl)) << configured;
        // This number comes from the build's own version text, not from the fixture, so it has to
        // change here when the build number does.
        EXPECT_EQ(WindowsUpdateService::buildNumber(s.versionText), 122);
        EXPECT_TRUE(s.signatureTrusted) << "every build checks the installer before starting it";
        EXPECT_FALSE(s.publisher.isEmpty()) << "and knows who must have signed it";
    }
    // An unset variable and an empty one both read as an empty array, so both end up unset.
    if (before.isEmpty())
        qunsetenv("VELMORA_CATALOG_URL");
    else
        qputenv("VELMORA_CATALOG_URL", before);
}
