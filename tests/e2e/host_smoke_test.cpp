// The real program under the test display: its window and its place, its
// first frame, how long the splash stays, what it leaves unloaded until it is
// needed, its close path and its refusal to run without its library.
#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using velmora::test::XDisplay;
using velmora::test::XWindowInfo;

namespace {

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    return env;
}

std::optional<XWindowInfo> waitForVisibleWindow(const XDisplay& x, QProcess& p, int ms)
{
    return x.waitForMappedWindow(
        QStringLiteral("Velmora"), ms, [&] { return p.state() != QProcess::NotRunning; });
}

bool isBackground(const QColor& c)
{
    return std::abs(c.red() - 0x0B) <= 2 && std::abs(c.green() - 0x0F) <= 2 && std::abs(c.blue() - 0x1A) <= 2;
}

bool isSplashBackground(const QColor& c)
{
    return std::abs(c.red() - 0x08) <= 2 && std::abs(c.green() - 0x07) <= 2 && std::abs(c.blue() - 0x06) <= 2;
}

class HostSmoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.isOpen())
            GTEST_SKIP() << "no X display (run through the test command)";
    }
    XDisplay display;
    QTemporaryDir home;
};

} // namespace

TEST_F(HostSmoke, ShowsTheSplashThenSignInThenClosesWithExitCodeZero)
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VELMORA_BIN_DIR "/Velmora"), {});
    ASSERT_TRUE(program.waitForStarted());

    const auto window = waitForVisibleWindow(display, program, 60000);
    ASSERT_TRUE(window) << "no visible window titled Velmora";
    // The router's first decision is made about when the window maps; under
    // X the window stays black for a moment before the splash's first frame.
    QElapsedTimer splashShown;
    splashShown.start();
    EXPECT_EQ(window->width, 1280);
    EXPECT_EQ(window->height, 720);
    // 96 DPI: the window's corner at (10, 10).
    EXPECT_EQ(window->x, 10);
    EXPECT_EQ(window->y, 10);

    // With an empty key store the splash comes first (its own near-black
    // background), then the router moves to the sign-in route on the app's
    // background. A point away from the centre, where the route's content sits.
    const auto colourAt = [&] { return display.pixel(window->id, 100, 620); };
    const auto waitFor = [&](auto&& wanted, int ms) {
        QElapsedTimer t;
        t.start();
        std::optional<QColor> c;
        while (t.elapsed() < ms) {
            c = colourAt();
            if (c && wanted(*c))
                return c;
            QTest::qWait(50);
        }
        return c;
    };
    const auto splash = waitFor(isSplashBackground, 30000);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(isSplashBackground(*splash)) << splash->name().toStdString();
    QTest::qWait(1200); // the logo's entrance, for the picture
    display.screenshot(window->id, QStringLiteral(VELMORA_BIN_DIR "/../host-splash.png"));

    const auto signIn = waitFor(isBackground, 30000);
    const qint64 splashMs = splashShown.elapsed();
    ASSERT_TRUE(signIn);
    EXPECT_TRUE(isBackground(*signIn)) << signIn->name().toStdString();
    // The router holds the splash for 3.2 s from its first decision; the
    // bounds leave room for a loaded machine.
    EXPECT_GE(splashMs, 2500) << "splash shown for " << splashMs << " ms";
    EXPECT_LT(splashMs, 8000) << "splash shown for " << splashMs << " ms";
    // The web engine is the trailer's alone: nothing of it is mapped for the
    // splash and the sign-in page.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libQt6WebEngineCore")) << "the web engine is loaded at start";
    EXPECT_FALSE(mapped.contains("libQt6WebView")) << "the web view is loaded at start";
    QTest::qWait(500); // let the route's entrance finish before the picture
    display.screenshot(window->id, QStringLiteral(VELMORA_BIN_DIR "/../host-smoke.png"));

    ASSERT_TRUE(display.requestClose(window->id));
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(HostSmoke, WithoutItsLibraryExitsOneAndShowsNoWindow)
{
    // A copy of the program without "data" beside it, started from a working
    // directory that does hold a "data" folder with the library: that one must
    // not load.
    QTemporaryDir programDir;
    QTemporaryDir workDir;
    const QString exe = programDir.filePath(QStringLiteral("Velmora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/Velmora"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    ASSERT_TRUE(QDir(workDir.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/data/libapp.so"),
        workDir.filePath(QStringLiteral("data/libapp.so"))));

    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.setWorkingDirectory(workDir.path());
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_FALSE(waitForVisibleWindow(display, program, 5000));
    if (program.state() != QProcess::NotRunning) {
        ASSERT_TRUE(program.waitForFinished(10000));
    }
    EXPECT_EQ(program.exitCode(), 1);
}

namespace {

QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(15000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

TEST_F(HostSmoke, WithoutOpenGlSaysWhatIsMissingAndExitsOne)
{
    // The window system offers no OpenGL: the scene graph cannot start.
    QProcessEnvironment env = programEnvironment(home.path());
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // Ending on this error skips the window's close path, which is what
    // releases the application's state: under AddressSanitizer the child
    // keeps every check but the leak check at its exit.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BIN_DIR "/Velmora"), {});
    ASSERT_TRUE(program.waitForStarted());

    QString errors;
    for (int i = 0; i < 600 && !errors.contains(QStringLiteral("OpenGL indisponible")); ++i) {
        program.waitForReadyRead(100);
        errors += QString::fromUtf8(program.readAllStandardError());
        ASSERT_NE(program.state(), QProcess::NotRunning)
            << "ended without its message: " << errors.toStdString();
    }
    ASSERT_TRUE(errors.contains(QStringLiteral("Velmora: OpenGL indisponible:"))) << errors.toStdString();

    // The message box: the program's window that is not the 1280 x 720 one.
    QString box;
    for (int i = 0; i < 100 && box.isEmpty(); ++i) {
        const QStringList ids = xdotool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(program.processId()), QStringLiteral("--name"), QStringLiteral("^Velmora$")})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            const QString geometry =
                xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            if (!geometry.contains(QStringLiteral("WIDTH=1280\n")))
                box = id;
        }
        if (box.isEmpty())
            QTest::qWait(100);
    }
    ASSERT_FALSE(box.isEmpty()) << "no message box";
    display.screenshot(box.toULong(), QStringLiteral(VELMORA_BIN_DIR "/../host-no-opengl.png"));

    // Its one button closes it, and the program ends with 1.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}
