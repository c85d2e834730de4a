// Runs under wine: the host's Win32 layer on real windows of its own.
#include "platform.h"
#include "win/win_api.h"

#include <winver.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora::host;

namespace velmora::host {
// Checks the host's Windows layer by driving it and then asking Windows itself what came of it.
// The fixture gives each of its tests a fresh hidden window, whose handle goes to the platform and
// win functions; the tests read back its rectangle, its icons and its answers to messages. Two
// global counters record what callbacks saw, so each is reset before use. The other tests need no
// window and read the command line, the restart registration and the executable's version block.
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Rect.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}
} // namespace velmora::host

namespace {

// A top-level window like the one Qt makes, hidden.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Win32WindowTest::procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelmoraTestWindow";
        // This runs again for every test; once the class exists a further registration fails, and
        // the first one goes on serving, so the result is not checked.
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
            nullptr, nullptr, wc.hInstance, nullptr);
        // A fatal failure here skips the test body, but TearDown still runs, hence its null check.
        ASSERT_NE(window_, nullptr);
        ownMessages = 0;
    }
    void TearDown() override
    {
        if (window_)
            DestroyWindow(window_);
    }

    // Windows calls this without an object, so it is static and so is its counter. The new count
    // is the message's answer: the first WM_USER after SetUp returns 1.
    static LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_USER)
            return ++ownMessages;
        return DefWindowProcW(w, m, wp, lp);
    }

    static inline int ownMessages = 0;
    HWND window_ = nullptr;
};

int themeChanges = 0;
void countThemeChange(HWND)
{
    ++themeChanges;
}

void sendSetting(HWND window, const wchar_t* area)
{
    // SendMessageW returns only after the window procedure has handled the message, so callers can
    // check the counters on the next line.
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
}

} // namespace

TEST(WinCommandLine, ArgumentsArriveAsUtf8WithoutTheProgramPath)
{
    const auto args = win::readCommandLineArguments();
    ASSERT_FALSE(args.empty());
    // The run has to pass é as its last argument: U+00E9 takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(args.back(), "\xC3\xA9");
    for (const auto& a : args)
        EXPECT_EQ(a.find("host_tests.exe"), std::string::npos);
}

TEST_F(Win32WindowTest, PlacesTheOuterWindowScaledByTheMonitorDpi)
{
    // The host's platform layer, reached with the window handle standing in
    // for the Qt window, at the program's own origin and size (the screen is
    // large enough for 200 %: Windows keeps a window within it).
    auto* qtWindow = reinterpret_cast<QWindow*>(window_);
    platform::placeMainWindow(qtWindow, kWindowOrigin, kWindowSize);

    const int dpi = win::monitorDpiAt(kWindowOrigin);
    EXPECT_GE(dpi, kBaseDpi);
    Rect expected = scaledWindowRect(dpi, kWindowOrigin, kWindowSize);
    // The DPI the run gave wine (its LogPixels), when it says, and where the
    // window lands there.
    if (const char* given = std::getenv("VELMORA_EXPECTED_DPI")) {
        EXPECT_EQ(dpi, std::atoi(given)) << "wine did not take the DPI it was given";
        // Literal figures keep the check independent of scaledWindowRect. At 120 DPI the factor
        // over 96 is 1.25: 1280 x 720 becomes 1600 x 900, and the origin 12.5 is expected as 12.
        const struct {
            int dpi;
            Rect outer;
        } figures[] = {
            {96, {10, 10, 1280, 720}},
            {120, {12, 12, 1600, 900}},
            {144, {15, 15, 1920, 1080}},
            {192, {20, 20, 2560, 1440}},
        };
        const auto figure =
            std::find_if(std::begin(figures), std::end(figures), [&](const auto& f) { return f.dpi == dpi; });
        // Has to be fatal, because the lines below dereference the iterator.
        ASSERT_NE(figure, std::end(figures)) << "no figures for " << dpi << " DPI";
        EXPECT_EQ(expected, figure->outer);
        expected = figure->outer;
    }
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(window_, &outer));
    // RECT holds edges, not sizes: left 12 and right 1612 make a width of 1600.
    EXPECT_EQ((Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}), expected);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_LT(client.bottom, expected.height) << "frame and title bar are inside the size";
}

TEST_F(Win32WindowTest, TakesItsIconsFromTheProgramIconGroup)
{
    ASSERT_NE(
        FindResourceW(nullptr, MAKEINTRESOURCEW(win::kProgramIconId), MAKEINTRESOURCEW(14) /* group icon */),
        nullptr);
    platform::decorateMainWindow(reinterpret_cast<QWindow*>(window_));
    // The window class was registered without icons, so a handle here comes from the window's own
    // setting.
    EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(Win32WindowTest, ReappliesTheTitleBarWhenTheSystemThemeChanges)
{
    themeChanges = 0;
    win::followSystemTheme(window_, &countThemeChange);
    win::followSystemTheme(window_, &countThemeChange); // a second call chains nothing more

    sendSetting(window_, L"ImmersiveColorSet");
    EXPECT_EQ(themeChanges, 1);
    sendSetting(window_, L"intl");
    // A null area is a legal form of this message, so the handler must not read the text
    // unchecked.
    SendMessageW(window_, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(themeChanges, 1) << "other settings";
    SendMessageW(window_, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(themeChanges, 2);

    EXPECT_EQ(SendMessageW(window_, WM_USER, 0, 0), 1) << "the window's own procedure still runs";
    DestroyWindow(window_);
    // Keeps TearDown from destroying the same window twice.
    window_ = nullptr;
    EXPECT_EQ(themeChanges, 2);
}

// The program's version block, as Windows reads it, is the build's version.
TEST(WinRestart, RegistersTheProgramForTheInstallersRestartOnly)
{
    ASSERT_TRUE(win::registerForRestart());
    // Read back where the system keeps it (wine may not keep it: then the
    // registration's answer is all that can be seen here).
    WCHAR line[64] = L"?";
    // Counted in characters, not bytes. The line starts as "?" so that an empty result shows it
    // was really written.
    DWORD size = 64;
    DWORD flags = 0;
    if (GetApplicationRestartSettings(GetCurrentProcess(), line, &size, &flags) == S_OK) {
        EXPECT_STREQ(line, L"");
        // Crash, hang and reboot are ruled out; RESTART_NO_PATCH is left out, which keeps the
        // restart after an update.
        EXPECT_EQ(flags, DWORD(RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT));
    }
}

TEST(WinVersionBlock, CarriesTheBuildVersion)
{
    const std::string text = VELMORA_VERSION_TEXT;
    unsigned parts[4] = {};
    ASSERT_EQ(std::sscanf(text.c_str(), "%u.%u.%u+%u", &parts[0], &parts[1], &parts[2], &parts[3]), 4);

    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueW hands out pointers into this buffer, so it has to outlive every use of them.
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_NE(fixed, nullptr);
    // Each half packs two 16-bit numbers: 1.2.3+4 is 0x00010002 in the high half and 0x00030004 in
    // the low one.
    for (const auto& [ms, ls] : {std::pair{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
             std::pair{fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
        EXPECT_EQ(HIWORD(ms), parts[0]);
        EXPECT_EQ(LOWORD(ms), parts[1]);
        EXPECT_EQ(HIWORD(ls), parts[2]);
        EXPECT_EQ(LOWORD(ls), parts[3]);
    }

    // Widening character by character is enough as long as the version text is plain ASCII.
    const std::wstring expected(text.begin(), text.end());
    for (const wchar_t* name :
        {L"\\StringFileInfo\\040904e4\\FileVersion", L"\\StringFileInfo\\040904e4\\ProductVersion"}) {
        wchar_t* value = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), name, reinterpret_cast<void**>(&value), &length)) << name;
        EXPECT_EQ(std::wstring(value), expected);
    }
}
