/*
 * Turns plain values that the caller has already read, such as a DPI, UTF-16 text or a setting,
 * into a result the caller then applies. The functions keep no state and may be called in any
 * order. Text takes one path: the pointer form of utf16ToUtf8 finds the length and hands over to
 * the view form, which argumentsWithoutProgram also uses for each entry. An empty optional means
 * that there is nothing to change.
 */
#include "host_core.h"

#include <cmath>

namespace velmora::host {

namespace {
int scaled(int value, double scale)
{
    return static_cast<int>(std::trunc(value * scale));
}
} // namespace

Rect scaledWindowRect(int dpi, Point origin, Size size)
{
    // The cast keeps the fraction: 120 DPI gives 1.25, where integer division would give 1. An
    // origin of 10 then becomes 12 (from 12.5), and 1280 × 720 becomes 1600 × 900.
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    return {scaled(origin.x, scale), scaled(origin.y, scale), scaled(size.width, scale),
        scaled(size.height, scale)};
}

std::string utf16ToUtf8(const char16_t* text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    // The limit is tested first, so a text without a NUL is never read beyond it.
    while (length < kMaxArgumentUnits && text[length] != 0)
        ++length;
    return utf16ToUtf8(std::u16string_view(text, length));
}

std::string utf16ToUtf8(std::u16string_view text)
{
    // If the cut falls inside a surrogate pair, the half left over makes the whole result empty.
    if (text.size() > kMaxArgumentUnits)
        text = text.substr(0, kMaxArgumentUnits);
    if (const auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    std::string out;
    // Three bytes per unit is the most needed: a surrogate pair takes two units but only four
    // bytes.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the second unit is then skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return {};
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> argumentsWithoutProgram(const std::vector<std::u16string>& entries)
{
    std::vector<std::string> out;
    // With no entries at all the loop does not run and the list is empty.
    for (std::size_t i = 1; i < entries.size(); ++i)
        out.push_back(utf16ToUtf8(std::u16string_view(entries[i])));
    return out;
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::optional<std::string> sessionBusWithoutAutolaunch(
    const std::string& givenAddress, const std::string& runtimeDir, bool runtimeBusExists)
{
    if (!givenAddress.empty() || (!runtimeDir.empty() && runtimeBusExists))
        return std::nullopt;
    return std::string("disabled:");
}

ConsoleChoice consoleChoice(bool attachedToParent, bool debuggerPresent)
{
    // A parent's console wins even when a debugger is present.
    if (attachedToParent)
        return ConsoleChoice::UseParent;
    return debuggerPresent ? ConsoleChoice::NewConsole : ConsoleChoice::None;
}

} // namespace velmora::host
