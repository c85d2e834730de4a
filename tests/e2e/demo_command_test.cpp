// The README's demo command as a new user runs it: the command of its set-up
// block, from the source folder, with a fresh home, no session bus and no key
// ring, under the test display. The viewer account of the README signs in by
// keyboard, picks its profile and reaches home, where every card to resume
// and every next episode draws its picture; the terminal stays readable; and
// whichever way the demo ends, nothing it started is left behind.
#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <unistd.h>

using velmora::test::XDisplay;
using velmora::test::XWindowInfo;

namespace {

const QString kSource = QStringLiteral(VELMORA_SOURCE_DIR);
const QString kBuild = QDir::cleanPath(QStringLiteral(VELMORA_BIN_DIR "/.."));
// Where that build keeps the stand-ins' certificate and media.
const QString kAssets = QDir::cleanPath(QStringLiteral(VELMORA_STANDIN_ASSETS_DIR));

QString readme()
{
    QFile file(kSource + QStringLiteral("/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The demo's line of the README's set-up block, without its comment.
QString readmeDemoCommand()
{
    const QRegularExpression line(
        QStringLiteral("^(\\./scripts/demo\\.sh)\\s*(#.*)?$"), QRegularExpression::MultilineOption);
    return line.match(readme()).captured(1);
}

// The README's viewer account: e-mail and password.
std::pair<QString, QString> readmeViewer()
{
    const QRegularExpression account(QStringLiteral("`([^`]+@[^`]+)` / `([^`]+)` \\(viewer\\)"));
    const QRegularExpressionMatch m = account.match(readme());
    return {m.captured(1), m.captured(2)};
}

// What the demo's terminal needs to run elsewhere than in the test command's
// own session: no session bus, key ring or runtime folder, no address
// override, a home of its own.
QProcessEnvironment freshUserEnvironment(const QString& home, const QString& temp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "GNOME_KEYRING_CONTROL",
             "SSH_AUTH_SOCK", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QT_LOGGING_RULES",
             "VELMORA_CATALOG_URL", "VELMORA_PORTAL_URL", "VELMORA_DEV_CA_FILE", "PULSE_SERVER"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    // The build the tests run from; the command stays the README's.
    env.insert(QStringLiteral("VELMORA_BUILD_DIR"), kBuild);
    env.insert(QStringLiteral("VELMORA_STANDIN_ASSETS_DIR"), kAssets);
    return env;
}

bool near(const QColor& c, QRgb wanted, int tolerance = 2)
{
    return std::abs(c.red() - qRed(wanted)) <= tolerance &&
        std::abs(c.green() - qGreen(wanted)) <= tolerance && std::abs(c.blue() - qBlue(wanted)) <= tolerance;
}

// The colours of the served pictures (posters, backdrops, stills, covers), 5 bits a
// channel, kept where they are bright and colourful enough that no plain
// part of the interface has them: the theme is near-black blue, light text
// and gold.
class PictureColours {
public:
    PictureColours()
    {
        for (const char* folder : {"posters", "backdrops", "stills", "libraries"}) {
            const QDir dir(kAssets + QStringLiteral("/standin-media/images/") + QLatin1String(folder));
            for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
                const QImage image = QImage(dir.filePath(name)).scaledToWidth(60);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (const QColor c = image.pixelColor(x, y); distinctive(c))
                            bins_.insert(bin(c));
            }
        }
    }
    bool empty() const { return bins_.isEmpty(); }
    // How many pixels of the picture (or of its part `area`) have a served
    // picture's colour.
    int countIn(const QImage& shot, QRect area = {}) const
    {
        area = area.isNull() ? shot.rect() : area & shot.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                if (const QColor c = shot.pixelColor(x, y); distinctive(c) && bins_.contains(bin(c)))
                    ++count;
        return count * 4;
    }

private:
    static bool distinctive(const QColor& c)
    {
        const int hue = c.hslHue();
        const bool goldish = hue >= 30 && hue <= 52;
        return c.hslSaturationF() >= 0.35 && c.lightnessF() >= 0.2 && c.lightnessF() <= 0.5 && !goldish;
    }
    static int bin(const QColor& c) { return (c.red() >> 3) << 10 | (c.green() >> 3) << 5 | (c.blue() >> 3); }
    QSet<int> bins_;
};

// Home's wide cards (titles to resume, next episodes), found by their play
// icons: a white disc 40 pixels across at each card's centre, whether its
// picture is drawn or not. Rows of the disc away from its triangle are the
// only runs of 26 to 38 white pixels on home (letters are narrower). The
// centres, top row first, left to right.
std::vector<QPoint> playIcons(const QImage& shot)
{
    struct Disc {
        int x, top, bottom;
    };
    std::vector<Disc> discs;
    const auto white = [&](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        return qRed(p) >= 240 && qGreen(p) >= 240 && qBlue(p) >= 240;
    };
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width();) {
            int end = x;
            while (end < shot.width() && white(end, y))
                ++end;
            if (const int run = end - x; run >= 26 && run <= 38) {
                const int middle = (x + end) / 2;
                const auto same = std::find_if(discs.begin(), discs.end(),
                    [&](const Disc& d) { return std::abs(d.x - middle) <= 3 && y - d.bottom <= 30; });
                if (same != discs.end())
                    same->bottom = y;
                else
                    discs.push_back({middle, y, y});
            }
            x = std::max(end, x + 1);
        }
    }
    std::vector<QPoint> centres;
    for (const Disc& d : discs)
        if (d.bottom - d.top >= 15)
            centres.emplace_back(d.x, (d.top + d.bottom) / 2);
    std::sort(centres.begin(), centres.end(), [](const QPoint& a, const QPoint& b) {
        return std::abs(a.y() - b.y()) > 5 ? a.y() < b.y() : a.x() < b.x();
    });
    return centres;
}

// The cards of each row, top row first.
std::vector<std::vector<QPoint>> cardRows(const QImage& shot)
{
    std::vector<std::vector<QPoint>> rows;
    for (const QPoint& icon : playIcons(shot)) {
        if (rows.empty() || std::abs(rows.back().front().y() - icon.y()) > 5)
            rows.emplace_back();
        rows.back().push_back(icon);
    }
    return rows;
}

// Where a wide card's picture shows above its play icon: the lighter part of
// the shade over it.
QRect pictureBand(const QPoint& icon)
{
    return QRect(icon.x() - 105, icon.y() - 68, 210, 40);
}

// The viewer's titles in progress in the stand-in's sample catalog, for the
// profile picked first: the cards of "Reprendre la lecture".
int sampleTitlesInProgress(const QString& email)
{
    QFile file(kSource + QStringLiteral("/tools/standin/sample_catalog.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonObject catalog = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& account : catalog.value(QStringLiteral("accounts")).toArray()) {
        if (account[QStringLiteral("email")].toString() != email)
            continue;
        const QString profile = account[QStringLiteral("profiles")][0][QStringLiteral("id")].toString();
        int count = 0;
        for (const QJsonValue& p :
            catalog[QStringLiteral("profileState")][profile][QStringLiteral("progress")].toArray())
            count += p[QStringLiteral("position")].toInt() > 0 ? 1 : 0;
        return count;
    }
    return -1;
}

class DemoCommand : public ::testing::Test {
protected:
    DemoCommand()
        : display(sharedDisplay())
    { }

    void SetUp() override
    {
        if (!display.isOpen())
            GTEST_SKIP() << "no X display (run through the test command)";
        command = readmeDemoCommand();
        ASSERT_FALSE(command.isEmpty()) << "no ./scripts/demo.sh line in the README";
        requestLog = kBuild + QStringLiteral("/demo-requests.log");
        QFile::remove(requestLog);
    }

    void TearDown() override
    {
        if (group > 0 && groupAlive()) {
            ::kill(-group, SIGKILL);
            demo.waitForFinished(5000);
        }
    }

    // The command, in a process group of its own as a terminal would give it.
    void start(bool keepSession = false)
    {
        QProcessEnvironment env = freshUserEnvironment(home.path(), temp.path());
        if (keepSession) {
            for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
                if (qEnvironmentVariableIsSet(name))
                    env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
        demo.setProcessEnvironment(env);
        demo.setWorkingDirectory(kSource);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.setChildProcessModifier([] { ::setsid(); });
        clock.start();
        demo.start(command, {});
        ASSERT_TRUE(demo.waitForStarted(10000));
        group = pid_t(demo.processId());
    }

    QString terminal()
    {
        output += demo.readAll();
        return QString::fromUtf8(output);
    }

    bool groupAlive() const { return ::kill(-group, 0) == 0 || errno != ESRCH; }

    // Every process the demo started has ended (they all share its group).
    bool everythingEnded(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!groupAlive())
                return true;
            QTest::qWait(100);
        }
        return !groupAlive();
    }

    std::optional<XWindowInfo> waitForWindow(int ms)
    {
        return display.waitForMappedWindow(
            QStringLiteral("Velmora"), ms, [&] { return demo.state() != QProcess::NotRunning; });
    }

    // The sign-in page's background, away from the centre where its form is.
    bool onSignInBackground(const XWindowInfo& w)
    {
        const auto c = display.pixel(w.id, 100, 620);
        return c && near(*c, 0xFF0B0F1A);
    }

    QImage shot(const XWindowInfo& w, const QString& name)
    {
        const QString path = kBuild + QStringLiteral("/") + name + QStringLiteral(".png");
        return display.screenshot(w.id, path) ? QImage(path) : QImage();
    }

    QStringList requests()
    {
        QFile file(requestLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool requested(const QString& prefix)
    {
        const QStringList lines = requests();
        return std::any_of(
            lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
    }

    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForFinished(15000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString();
    }

    template <class Condition>
    bool waitFor(Condition&& condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (condition())
                return true;
            if (demo.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return condition();
    }

    // One connection for the whole program: the virtual display resets itself
    // when its last client leaves, and refuses connections meanwhile.
    static XDisplay& sharedDisplay()
    {
        static XDisplay shared;
        return shared;
    }

    XDisplay& display;
    QTemporaryDir home;
    QTemporaryDir temp; // the demo's TMPDIR
    QString command;
    QString requestLog;
    QProcess demo;
    pid_t group = 0;
    QElapsedTimer clock;
    QByteArray output;
};

} // namespace

TEST_F(DemoCommand, TheViewerSignsInPicksAProfileAndHomeShowsThePostersThenTheWindowClosesIt)
{
    const PictureColours served;
    ASSERT_FALSE(served.empty()) << "no served pictures under " << kAssets.toStdString();
    const auto [email, password] = readmeViewer();
    ASSERT_FALSE(email.isEmpty()) << "no viewer account in the README";

    start();
    // A first start may build the program; under load it takes its time.
    const auto window = waitForWindow(300000);
    ASSERT_TRUE(window) << "no Velmora window; the terminal:\n" << terminal().toStdString();
    ASSERT_TRUE(waitFor([&] { return onSignInBackground(*window); }, 60000)) << terminal().toStdString();
    std::printf("[ demo ] sign-in page %lld ms after the command\n", clock.elapsed());
    QTest::qWait(700); // the page's entrance
    const QImage signIn = shot(*window, QStringLiteral("demo-sign-in"));

    // Keyboard only, as on the sign-in page: Tab to the address, Enter to the
    // password, Enter to sign in.
    const QString id = QString::number(window->id);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    QTest::qWait(200);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), email});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTest::qWait(200);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), password});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    // The profiles page once its list is in and drawn: the picture stops
    // changing. Its first tile has the focus; Enter picks it.
    ASSERT_TRUE(
        waitFor([&] { return requested(QStringLiteral("[catalogue] GET /api/profiles -> 200")); }, 60000))
        << "no sign-in; the terminal:\n"
        << terminal().toStdString();
    QImage previous;
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage now = shot(*window, QStringLiteral("demo-profiles"));
            const bool settled = !now.isNull() && now == previous && now != signIn;
            previous = now;
            return settled;
        },
        60000));
    const int homeRequestsBefore = int(requests().size());
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    // Home: its rows ask the catalog, and every card of "Reprendre la lecture"
    // and "À suivre" draws its picture: a tenth of the band above its play
    // icon in the served pictures' colours, where a card without its picture
    // shows the plain placeholder.
    ASSERT_TRUE(waitFor([&] { return requested(QStringLiteral("[catalogue] GET /images/")); }, 60000))
        << "home asked for no picture";
    const int inProgress = sampleTitlesInProgress(email);
    ASSERT_GT(inProgress, 0) << "the sample catalog has no title in progress for the viewer";
    const QRect band = pictureBand({});
    const int enough = band.width() * band.height() / 10;
    std::vector<std::vector<QPoint>> rows;
    QStringList undrawn;
    const auto allDrawn = [&] {
        const QImage home = shot(*window, QStringLiteral("demo-home"));
        rows = cardRows(home);
        undrawn.clear();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (served.countIn(home, pictureBand(rows[r][c])) < enough)
                    undrawn << QStringLiteral("row %1 card %2").arg(r + 1).arg(c + 1);
        // The titles to resume, as many as fit, then the next episodes.
        return rows.size() >= 2 && int(rows[0].size()) >= std::min(inProgress, 3) && undrawn.isEmpty();
    };
    const bool cardsDrawn = waitFor(allDrawn, 60000);
    QTest::qWait(1000);
    EXPECT_TRUE(cardsDrawn && allDrawn())
        << rows.size() << " rows of wide cards, " << (rows.empty() ? 0 : rows[0].size())
        << " to resume; without their pictures: " << undrawn.join(", ").toStdString()
        << "; the pictures asked:\n"
        << requests().filter(QStringLiteral("/images/")).join('\n').toStdString();
    // The measure itself: the sign-in page has neither cards nor pictures.
    EXPECT_TRUE(cardRows(signIn).empty());
    EXPECT_LT(served.countIn(signIn), window->width * window->height / 200);
    EXPECT_GT(int(requests().size()), homeRequestsBefore);
    std::printf("[ demo ] home shows %zu rows of wide cards, %zu to resume, all drawn: %s\n", rows.size(),
        rows.empty() ? std::size_t(0) : rows[0].size(), undrawn.isEmpty() ? "yes" : "no");

    // Closed as a window manager's close button does: the demo ends with it.
    ASSERT_TRUE(display.requestClose(window->id));
    ASSERT_TRUE(demo.waitForFinished(30000));
    EXPECT_EQ(demo.exitCode(), 0);
    EXPECT_TRUE(everythingEnded(15000)) << "a process of the demo is left";

    // What the terminal showed: the accounts and where things go, no line per
    // request or picture, no key-store or sound-device failure.
    const QString shown = terminal();
    std::printf("[ demo ] the terminal:\n%s\n", qPrintable(shown));
    EXPECT_TRUE(shown.contains(email)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(requestLog)) << shown.toStdString();
    for (const char* noise : {"handshake", "SSL", "ALSA", "trousseau protégé (", " -> 200", "dbus-launch",
             "QML Image", "pipewire"})
        EXPECT_FALSE(shown.contains(QLatin1String(noise), Qt::CaseInsensitive)) << noise;
}

TEST_F(DemoCommand, EndsWithEverythingItStartedWhenStoppedOrKilled)
{
    const struct {
        const char* name;
        int signal; // to the whole group, as a terminal's Ctrl+C; or to the script alone
        bool group;
    } cases[] = {
        {"Ctrl+C", SIGINT, true},
        {"the script killed outright", SIGKILL, false},
    };
    for (const auto& c : cases) {
        output.clear();
        start();
        const auto window = waitForWindow(300000);
        ASSERT_TRUE(window) << c.name << "; the terminal:\n" << terminal().toStdString();
        // Its own bus, key ring and folder are made by now.
        ASSERT_FALSE(QDir(temp.path()).entryList({QStringLiteral("velmora-demo.*")}, QDir::Dirs).isEmpty());
        ASSERT_EQ(::kill(c.group ? -group : group, c.signal), 0) << c.name;
        ASSERT_TRUE(demo.waitForFinished(30000)) << c.name;
        EXPECT_TRUE(everythingEnded(20000)) << c.name << ": a process of the demo is left";
        EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("velmora-demo.*")}, QDir::Dirs).isEmpty())
            << c.name << ": the demo's folder is left";
        group = 0;
    }
}

TEST_F(DemoCommand, UsesTheSessionsKeyRingWhereThereIsOne)
{
    // The test command's key ring registers itself a moment after it starts.
    const auto keyRingOnTheBus = [] {
        QProcess probe;
        probe.start(QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                QStringLiteral("string:org.freedesktop.secrets")});
        return probe.waitForFinished(10000) && probe.readAll().contains("boolean true");
    };
    if (!QTest::qWaitFor(keyRingOnTheBus, 5000))
        GTEST_SKIP() << "no key ring on this session bus (run through the test command)";
    start(true);
    ASSERT_TRUE(waitForWindow(300000)) << terminal().toStdString();
    ASSERT_EQ(::kill(-group, SIGINT), 0);
    ASSERT_TRUE(demo.waitForFinished(30000));
    EXPECT_TRUE(everythingEnded(20000)) << "a process of the demo is left";
    const QString shown = terminal();
    EXPECT_TRUE(shown.contains(QStringLiteral("Identifiants mémorisés dans le trousseau de la session")))
        << shown.toStdString();
    group = 0;
}
