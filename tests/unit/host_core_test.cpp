// Pure host decisions; also built for Windows and run under wine.
#include "core/host_core.h"

#include <gtest/gtest.h>

using namespace velmora::host;

TEST(HostWindowRect, ScalesByMonitorDpiWithTruncation)
{
    struct Case {
        int dpi;
        Rect expected;
    };
    // Each value is multiplied by dpi / 96. At 168 that is 1.75, so the origin 10 becomes 17.5 and
    // is cut to 17, while 1280 becomes exactly 2240.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}}, {120, {12, 12, 1600, 900}}, // 12.5 truncated to 12
        {144, {15, 15, 1920, 1080}}, {168, {17, 17, 2240, 1260}}, // 17.5 truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledWindowRect(c.dpi, kWindowOrigin, kWindowSize), c.expected) << c.dpi;
}

TEST(HostArguments, ConvertsUtf16ToUtf8)
{
    struct Case {
        std::u16string in;
        std::string out;
    };
    // Conversion is all or nothing: a lone surrogate between "a" and "b" empties the whole result
    // instead of leaving "ab". The clapper sign is a valid surrogate pair and becomes four bytes.
    const Case cases[] = {
        {u"", ""}, {u"plain", "plain"}, {u"\u00e9", "\xC3\xA9"}, {u"\U0001F3AC", "\xF0\x9F\x8E\xAC"},
        {std::u16string(1, char16_t(0xD800)), ""}, // unpaired high surrogate
        {std::u16string(u"a") + char16_t(0xDC00) + u"b", ""}, // lone low surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(std::u16string_view(c.in)), c.out);
    EXPECT_EQ(utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(HostArguments, LongArgumentIsCutAtTheLimit)
{
    // The letter takes one byte in UTF-8, so the byte count can be compared with a limit given in
    // UTF-16 units.
    const std::u16string longText(kMaxArgumentUnits + 10, u'x');
    EXPECT_EQ(utf16ToUtf8(longText.c_str()).size(), kMaxArgumentUnits);
}

TEST(HostArguments, ProgramPathIsSkippedAndBadEntriesStayEmpty)
{
    EXPECT_TRUE(argumentsWithoutProgram({u"C:\\Velmora.exe"}).empty());
    EXPECT_TRUE(argumentsWithoutProgram({}).empty());
    // The first entry is dropped as the program path. The unpaired surrogate leaves an empty
    // string in its place, so that "--x" keeps its position.
    const std::vector<std::u16string> entries{
        u"Velmora.exe", u"\u00e9", std::u16string(1, char16_t(0xD83D)), u"--x"};
    EXPECT_EQ(argumentsWithoutProgram(entries), (std::vector<std::string>{"\xC3\xA9", "", "--x"}));
}

TEST(HostTheme, LightThemeValueGivesTheTitleBar)
{
    // The value says whether the theme is light, so the answer is inverted: 0 gives a dark title
    // bar. With no value there is no choice to apply.
    EXPECT_EQ(darkTitleBarFor(0u), std::optional<bool>(true));
    EXPECT_EQ(darkTitleBarFor(1u), std::optional<bool>(false));
    EXPECT_EQ(darkTitleBarFor(std::nullopt), std::nullopt);
}

TEST(HostSessionBus, NoBusIsStartedOnDemandWhereNoneIsFound)
{
    // `disabled` marks the rows where an address is returned. A bus that was given or found yields
    // none, leaving the setting alone.
    const struct {
        const char* given;
        const char* runtimeDir;
        bool runtimeBus;
        bool disabled;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", "/run/user/1000", true, false},
        {"unix:path=/tmp/dbus-x", "", false, false}, // a private bus, as the tests run
        {"", "/run/user/1000", true, false}, // found in the runtime folder
        {"", "/run/user/1000", false, true}, {"", "", false, true},
        {"", "", true, true}, // no runtime folder: nothing to find there
    };
    for (const auto& c : cases) {
        const auto address = sessionBusWithoutAutolaunch(c.given, c.runtimeDir, c.runtimeBus);
        EXPECT_EQ(address.has_value(), c.disabled) << c.given << " " << c.runtimeDir;
        if (address) {
            EXPECT_EQ(*address, "disabled:");
        }
    }
}

TEST(HostConsole, AttachesToParentOrOpensOneUnderADebugger)
{
    // An available parent console wins even under a debugger, so the second flag matters only
    // without one.
    EXPECT_EQ(consoleChoice(true, false), ConsoleChoice::UseParent);
    EXPECT_EQ(consoleChoice(true, true), ConsoleChoice::UseParent);
    EXPECT_EQ(consoleChoice(false, true), ConsoleChoice::NewConsole);
    EXPECT_EQ(consoleChoice(false, false), ConsoleChoice::None);
}
