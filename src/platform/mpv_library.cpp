#include "platform/mpv_library.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

#include <mutex>
#include <thread>

namespace velmora::platform {

namespace {

#if defined(_WIN32)
// Only the file beside the program: a bare name would also be looked for in
// the working folder and along PATH, where anyone may have put one.
QString libraryName()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libmpv-2.dll"));
}
constexpr int kLibraryVersion = -1;
#else
QString libraryName()
{
    return QStringLiteral("mpv");
}
constexpr int kLibraryVersion = 2;
#endif

// Stand-ins when libmpv cannot be loaded: no handle is ever made, so the rest
// is never reached with one.
unsigned long noVersion()
{
    return 0;
}
const char* noErrorString(int)
{
    return "moteur vidéo indisponible";
}
mpv_handle* noHandle()
{
    return nullptr;
}

template <typename F>
bool resolve(QLibrary& library, const char* name, F& target)
{
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}

MpvLibrary load()
{
    MpvLibrary api{};
    api.client_api_version = noVersion;
    api.error_string = noErrorString;
    api.create = noHandle;
    // Never unloaded, not even at exit: the engine's threads may outlive any
    // owner here. The library stays loaded when this object goes; dropping it
    // here, on the thread that made it, also lets that thread end cleanly.
    QLibrary library(libraryName(), kLibraryVersion);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        qWarning().noquote() << "[player] moteur vidéo introuvable:" << library.errorString();
        return api;
    }
    MpvLibrary found{};
    const bool ok = resolve(library, "mpv_client_api_version", found.client_api_version) &&
        resolve(library, "mpv_error_string", found.error_string) &&
        resolve(library, "mpv_create", found.create) &&
        resolve(library, "mpv_initialize", found.initialize) &&
        resolve(library, "mpv_terminate_destroy", found.terminate_destroy) &&
        resolve(library, "mpv_set_option_string", found.set_option_string) &&
        resolve(library, "mpv_set_property_string", found.set_property_string) &&
        resolve(library, "mpv_get_property_string", found.get_property_string) &&
        resolve(library, "mpv_free", found.free) &&
        resolve(library, "mpv_set_property_async", found.set_property_async) &&
        resolve(library, "mpv_command_async", found.command_async) &&
        resolve(library, "mpv_observe_property", found.observe_property) &&
        resolve(library, "mpv_request_log_messages", found.request_log_messages) &&
        resolve(library, "mpv_set_wakeup_callback", found.set_wakeup_callback) &&
        resolve(library, "mpv_wait_event", found.wait_event) &&
        resolve(library, "mpv_hook_add", found.hook_add) &&
        resolve(library, "mpv_hook_continue", found.hook_continue) &&
        resolve(library, "mpv_render_context_create", found.render_context_create) &&
        resolve(library, "mpv_render_context_free", found.render_context_free) &&
        resolve(library, "mpv_render_context_render", found.render_context_render) &&
        resolve(library, "mpv_render_context_set_update_callback", found.render_context_set_update_callback);
    if (!ok) {
        qCWarning(lcPlayer, "moteur vidéo incomplet");
        return api;
    }
    found.loaded = true;
    return found;
}

std::once_flag g_once;
MpvLibrary g_library;

} // namespace

void preloadMpvLibrary()
{
    static std::once_flag started;
    std::call_once(started, [] { std::thread([] { (void)mpvLibrary(); }).detach(); });
}

const MpvLibrary& mpvLibrary()
{
    std::call_once(g_once, [] { g_library = load(); });
    return g_library;
}

} // namespace velmora::platform
