#include "../platform.h"

#include <QString>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string_view>
#include <xcb/xcb.h>

namespace velmora::host::platform {

namespace {

constexpr const char* kNoDisplay = "Velmora: aucun affichage utilisable, la fenêtre ne peut pas s'ouvrir.";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value after "-name" or "--name" on the command line, or "".
std::string option(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--"))
            a.remove_prefix(1);
        if (a.size() == name.size() + 1 && a[0] == '-' && a.substr(1) == name)
            return argv[i + 1];
    }
    return {};
}

bool x11Reachable(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
}

bool waylandReachable()
{
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::filesystem::path socket(name);
    if (socket.is_relative()) {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        socket = std::filesystem::path(runtime) / socket;
    }
    std::error_code ec;
    return std::filesystem::is_socket(socket, ec);
}

} // namespace

std::optional<std::string> displayProblem(int argc, char** argv)
{
    // The same choice Qt makes: the -platform option, then QT_QPA_PLATFORM (a
    // list tried in order), then the default for the session.
    std::string platforms = option(argc, argv, "platform");
    if (platforms.empty())
        platforms = environment("QT_QPA_PLATFORM");
    if (platforms.empty())
        platforms = environment("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    std::string display = option(argc, argv, "display");
    if (display.empty())
        display = environment("DISPLAY");

    std::string_view rest = platforms;
    while (true) {
        const auto cut = rest.find(';');
        std::string_view name = rest.substr(0, cut);
        // Arguments such as "xcb:option=value" follow the name.
        name = name.substr(0, name.find(':'));
        if (name == "xcb") {
            if (x11Reachable(display))
                return std::nullopt;
        } else if (name.starts_with("wayland")) {
            if (waylandReachable())
                return std::nullopt;
        } else if (!name.empty()) {
            // offscreen, minimal, eglfs…: nothing to connect to first.
            return std::nullopt;
        }
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return std::string(kNoDisplay);
}

void prepareProcess()
{
#if defined(__GLIBC__)
    // Each film starts the video engine's threads anew and glibc gives new
    // threads arenas of their own, up to eight per core; small blocks still
    // in use pin the freed packets and frames around them, so every arena
    // keeps megabytes (some 25 MB over the first films). A few shared arenas
    // are reused film after film. Fixed once the second thread allocates:
    // set before any thread starts.
    mallopt(M_ARENA_MAX, 4);
#endif
    // Without a session bus, the first connection (the toolkit's, then the key
    // store's) would fork dbus-launch to start one, which fails here anyway.
    const std::string runtimeDir = environment("XDG_RUNTIME_DIR");
    std::error_code missing;
    const bool runtimeBus =
        !runtimeDir.empty() && std::filesystem::exists(std::filesystem::path(runtimeDir) / "bus", missing);
    if (const auto address =
            sessionBusWithoutAutolaunch(environment("DBUS_SESSION_BUS_ADDRESS"), runtimeDir, runtimeBus))
        setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
}
void finishProcess()
{ }

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // The local 8-bit arguments go through UTF-16 as on Windows, so that the
    // same conversion rules apply on both platforms.
    std::vector<std::u16string> entries;
    for (int i = 0; i < argc; ++i) {
        const QString text = QString::fromLocal8Bit(argv[i]);
        entries.emplace_back(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    return argumentsWithoutProgram(entries);
}

// Qt's logical pixels already follow the screen's scale, and the frame is the
// window manager's.
void placeMainWindow(QWindow*, Point, Size)
{ }

void decorateMainWindow(QWindow*)
{ }

// A hidden window renders no frame: show it fully transparent instead.
void hideUntilFirstFrame(QWindow* window)
{
    window->setOpacity(0.0);
}
void revealAfterFirstFrame(QWindow* window)
{
    window->setOpacity(1.0);
}

} // namespace velmora::host::platform
