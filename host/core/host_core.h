#pragma once
// Pure decisions of the host program: no Qt, no Win32, so they build and are
// tested on every platform (and cross-compiled for Windows).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::host {

struct Point {
    int x = 0;
    int y = 0;
};
struct Size {
    int width = 0;
    int height = 0;
};
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int kBaseDpi = 96;
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};
inline constexpr const char* kWindowTitle = "Velmora";
inline constexpr std::size_t kMaxArgumentUnits = 32767;

// Outer window rectangle for a monitor DPI: each product truncated toward zero.
Rect scaledWindowRect(int dpi, Point origin, Size size);

// At most 32,767 UTF-16 units (stopping at a NUL); an empty text or an invalid
// sequence such as an unpaired surrogate gives an empty string. Null gives "".
std::string utf16ToUtf8(const char16_t* text);
std::string utf16ToUtf8(std::u16string_view text);

// Command-line entries without the program path; an entry that cannot be
// converted stays in place as an empty string.
std::vector<std::string> argumentsWithoutProgram(const std::vector<std::u16string>& entries);

// AppsUseLightTheme → dark title bar; a missing or unreadable value changes nothing.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The session bus address to set so that no bus is started on demand (the
// bus libraries would fork dbus-launch, which fails without one): "disabled:"
// when the environment names no bus and the user's runtime folder holds none;
// nothing when there is a bus to find.
std::optional<std::string> sessionBusWithoutAutolaunch(
    const std::string& givenAddress, const std::string& runtimeDir, bool runtimeBusExists);

enum class ConsoleChoice { UseParent, NewConsole, None };
ConsoleChoice consoleChoice(bool attachedToParent, bool debuggerPresent);

} // namespace velmora::host
