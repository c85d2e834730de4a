#pragma once
// The one entry the host program calls in the application library.
class QQuickWindow;

#if defined(_WIN32)
#define VELMORA_APP_EXPORT __declspec(dllexport)
#else
#define VELMORA_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// What the host hands over: its main window (hidden, created by the host) and
// the command-line arguments without the program name, as UTF-8.
struct VelmoraHost {
    int structSize;
    QQuickWindow* window;
    const char* const* arguments;
    int argumentCount;
};

// Builds the application inside the window. 0 when the application view was
// created; any other value means the application cannot run.
VELMORA_APP_EXPORT int velmoraMain(const VelmoraHost* host);
typedef int (*VelmoraMainFunction)(const VelmoraHost* host);
}
