/*
 * Wraps the Win32 calls the host makes at startup and on its main window: console, restart
 * registration, command line, title bar theme, icons, cloaking and placement. Most functions are
 * independent and take the window handle from the caller. Theme following is the exception:
 * followSystemTheme replaces the window procedure and records the former one in a map that
 * themeFollowingProcedure consults for each message, until WM_NCDESTROY removes the entry. That
 * map has no lock, so these two belong on the window's own thread.
 */
#include "win_api.h"

#include <cstdio>
#include <cwchar>
#include <dwmapi.h>
#include <io.h>
#include <iostream>
#include <map>
#include <shellapi.h>
#include <shellscalingapi.h>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace velmora::host::win {

void attachDebugConsole()
{
    // Fails when the process already has a console; the standard streams are then left as they
    // are.
    if (!AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

bool registerForRestart()
{
    // The result only reports success: prepareProcess ignores it, so a refused registration does
    // not stop the program from starting.
    return SUCCEEDED(RegisterApplicationRestart(L"", kRestartFlags));
}

void attachConsoleAsNeeded()
{
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (consoleChoice(attached, IsDebuggerPresent() != 0) == ConsoleChoice::NewConsole)
        attachDebugConsole();
}

std::vector<std::string> readCommandLineArguments()
{
    int count = 0;
    // The array and its strings are one allocation, released by the single LocalFree below, so
    // each string is converted to a copy first. On failure the caller gets an empty list, the same
    // as for a start without arguments.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i)
        out.push_back(utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    LocalFree(argv);
    return out;
}

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes the read fail if the value has another type, so a missing value and a
    // mistyped one both end as nullopt.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void applySystemTheme(HWND window)
{
    // Read anew on each call, because this function is also the default callback for theme
    // changes. Without a decision the title bar keeps its current look.
    const auto dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark)
        return;
    BOOL flag = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &flag, sizeof(flag));
}

namespace {

// What was in place before the window was subclassed, and whom to tell about a theme change. One
// entry per followed window.
struct ThemeChain {
    WNDPROC previous = nullptr;
    void (*onThemeChange)(HWND) = nullptr;
};

// Windows of the UI thread only: no lock.
std::map<HWND, ThemeChain>& themeChains()
{
    static std::map<HWND, ThemeChain> chains;
    return chains;
}

LRESULT CALLBACK themeFollowingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& chains = themeChains();
    const auto it = chains.find(window);
    if (it == chains.end())
        return DefWindowProcW(window, message, wParam, lParam);
    // A copy, because the erase below destroys the map's entry while previous is still needed to
    // pass the message on. A callback replaced during that call takes effect from the next
    // message.
    const ThemeChain chain = it->second;
    // The last message a window receives. The entry must go now: Windows can reuse the handle
    // value, and a later window would otherwise be taken for one already followed.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain.previous));
        chains.erase(it);
    }
    // The window's own handling first, so that our title bar has the last word.
    const LRESULT result = CallWindowProcW(chain.previous, window, message, wParam, lParam);
    if (message != WM_NCDESTROY && isThemeChange(message, lParam))
        chain.onThemeChange(window);
    return result;
}

} // namespace

bool isThemeChange(UINT message, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // lParam is a string pointer only for WM_SETTINGCHANGE, and it can be null there, so both
    // tests must come before the comparison.
    if (message != WM_SETTINGCHANGE || lParam == 0)
        return false;
    return std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0;
}

void followSystemTheme(HWND window, void (*onThemeChange)(HWND))
{
    if (!window || !onThemeChange)
        return;
    auto& chains = themeChains();
    // A second call only swaps the callback. Subclassing again would store our own procedure as
    // previous, and each message would then call itself without end.
    if (const auto it = chains.find(window); it != chains.end()) {
        it->second.onThemeChange = onThemeChange;
        return;
    }
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (!previous)
        return;
    // Recorded before the procedure is installed: a message that found no entry would go to
    // DefWindowProcW and bypass the window's own handling.
    chains[window] = ThemeChain{previous, onThemeChange};
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&themeFollowingProcedure));
}

bool applyProgramIcon(HWND window)
{
    // The module of the executable itself, which carries the icon group, not that of a loaded
    // library.
    HINSTANCE module = GetModuleHandleW(nullptr);
    const auto load = [module](int width, int height) {
        return static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    };
    // Never freed: the window shows them for as long as it lives.
    HICON bigIcon = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HICON smallIcon = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (bigIcon)
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (smallIcon)
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    // Each icon is set on its own, so one can be in place even when this returns false.
    return bigIcon && smallIcon;
}

void setCloaked(HWND window, bool cloaked)
{
    BOOL flag = cloaked ? TRUE : FALSE;
    DwmSetWindowAttribute(window, DWMWA_CLOAK, &flag, sizeof(flag));
}

int monitorDpiAt(Point origin)
{
    // The monitor's own DPI: with per-monitor awareness the device context's
    // LOGPIXELSX is the system-wide value.
    HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    // Any failure falls back to kBaseDpi, which means no scaling. Otherwise a monitor at 150 %
    // gives 144.
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return kBaseDpi;
    return static_cast<int>(dpiX);
}

Rect placeOuterWindow(HWND window, Point origin, Size size)
{
    const Rect outer = scaledWindowRect(monitorDpiAt(origin), origin, size);
    // The flags keep the window's place in the stacking order and leave the focus alone; the null
    // handle is ignored because of SWP_NOZORDER.
    SetWindowPos(window, nullptr, outer.x, outer.y, outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return outer;
}

} // namespace velmora::host::win
