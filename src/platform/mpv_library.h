#pragma once
// libmpv, loaded when first needed instead of with the program: it brings
// about 250 libraries, whose loading would otherwise come before the window's
// first frame. preloadMpvLibrary() starts the load on a thread of its own
// after that frame; mpvLibrary() waits for it, so the engine is whole before
// anything plays.
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace velmora::platform {

struct MpvLibrary {
    bool loaded = false;
    decltype(&mpv_client_api_version) client_api_version;
    decltype(&mpv_error_string) error_string;
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminate_destroy;
    decltype(&mpv_set_option_string) set_option_string;
    decltype(&mpv_set_property_string) set_property_string;
    decltype(&mpv_get_property_string) get_property_string;
    decltype(&mpv_free) free;
    decltype(&mpv_set_property_async) set_property_async;
    decltype(&mpv_command_async) command_async;
    decltype(&mpv_observe_property) observe_property;
    decltype(&mpv_request_log_messages) request_log_messages;
    decltype(&mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&mpv_wait_event) wait_event;
    decltype(&mpv_hook_add) hook_add;
    decltype(&mpv_hook_continue) hook_continue;
    decltype(&mpv_render_context_create) render_context_create;
    decltype(&mpv_render_context_free) render_context_free;
    decltype(&mpv_render_context_render) render_context_render;
    decltype(&mpv_render_context_set_update_callback) render_context_set_update_callback;
};

// Starts loading libmpv in the background; later calls do nothing.
void preloadMpvLibrary();
// The library's functions, loaded on first use (waiting for a load already
// under way). Without libmpv, create() gives no handle and the version is 0.
const MpvLibrary& mpvLibrary();

} // namespace velmora::platform
