/*
 * Reads other programs' windows over a connection of its own to the X server. Probes set an
 * ErrorTrap before their requests, so that a window that vanished leads to an empty or false
 * answer instead of ending the process; the trap logs what failed when it ends. Pixels are read
 * from the root window, after translating window coordinates to the screen, so whatever covers the
 * window is read too. The trap's state is process-wide, so probes must not run in several threads
 * at once.
 */
#include "x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace velmora::test {

namespace {
Display* dpy(void* d)
{
    return static_cast<Display*>(d);
}

// Another client's window can go away between two of our requests (the
// program under test ending, or a short-lived window of its graphics set-up).
// Xlib's default handler ends the process on the error that follows; while a
// probe runs, errors on the probe's own connection are collected instead.
// Errors of other connections go to the handler that was there before.
struct ErrorTrapState {
    Display* display = nullptr;
    std::vector<XErrorEvent>* errors = nullptr;
    XErrorHandler previous = nullptr;
};
// Xlib passes an error handler no user data, so collectError finds the running trap through this
// global.
ErrorTrapState trapState;

int collectError(Display* d, XErrorEvent* e)
{
    if (d == trapState.display && trapState.errors) {
        trapState.errors->push_back(*e);
        return 0;
    }
    return trapState.previous ? trapState.previous(d, e) : 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* d)
        : saved_(trapState)
    {
        XSync(d, False); // earlier requests' errors are not this probe's
        trapState.display = d;
        trapState.errors = &errors_;
        const XErrorHandler previous = XSetErrorHandler(collectError);
        // If collectError was installed already, keeping it as the previous handler would make it
        // call itself without end on another connection's error; the handler behind it is taken
        // instead.
        trapState.previous = previous == collectError ? saved_.previous : previous;
        display_ = d;
    }
    ~ErrorTrap()
    {
        // Errors arrive later than their requests, so the answers are awaited while collectError
        // still stands.
        XSync(display_, False);
        XSetErrorHandler(trapState.previous);
        trapState = saved_;
        report();
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether any request so far failed (waits for the server's answer to all of them).
    bool failed()
    {
        XSync(display_, False);
        return !errors_.empty();
    }

private:
    // One line per probe naming the windows that went away, so that a lost
    // window can be traced to the client that made it.
    void report() const
    {
        if (errors_.empty())
            return;
        QString ids;
        std::vector<unsigned long> seen;
        for (const XErrorEvent& e : errors_) {
            // A window can fail several requests; it is counted once and named with its first. Ten
            // lost windows give a count of 10, eight ids and an ellipsis.
            if (std::find(seen.begin(), seen.end(), e.resourceid) != seen.end())
                continue;
            seen.push_back(e.resourceid);
            if (seen.size() <= 8)
                ids += QStringLiteral(" 0x%1 (request %2)").arg(e.resourceid, 0, 16).arg(e.request_code);
        }
        char text[128] = {};
        XGetErrorText(display_, errors_.front().error_code, text, sizeof text);
        qInfo("X probe: requests on %zu window(s) failed, %s:%s%s", seen.size(), text, qPrintable(ids),
            seen.size() > 8 ? " …" : "");
    }

    ErrorTrapState saved_;
    Display* display_ = nullptr;
    std::vector<XErrorEvent> errors_;
};

QString windowTitle(Display* d, Window w)
{
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in units of 32 bits, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        QString t = QString::fromUtf8(reinterpret_cast<char*>(data), static_cast<int>(count));
        XFree(data);
        return t;
    }
    char* name = nullptr;
    // Windows without the UTF-8 property are read by the older WM_NAME, in the locale's encoding.
    if (XFetchName(d, w, &name) && name) {
        QString t = QString::fromLocal8Bit(name);
        XFree(name);
        return t;
    }
    return {};
}
} // namespace

XDisplay::XDisplay()
    : display_(XOpenDisplay(nullptr))
{ }

XDisplay::~XDisplay()
{
    if (display_)
        XCloseDisplay(dpy(display_));
}

std::optional<XWindowInfo> XDisplay::findWindow(const QString& title) const
{
    if (!display_)
        return std::nullopt;
    Display* d = dpy(display_);
    ErrorTrap trap(d);
    std::optional<XWindowInfo> found;
    // Depth first, a window before its children, until the first match: a window manager may put a
    // top-level window inside a frame, so the root's own children are not enough. The title must
    // not be empty, as untitled windows read as empty.
    std::function<void(Window)> walk = [&](Window w) {
        if (found)
            return;
        if (windowTitle(d, w) == title) {
            XWindowAttributes attrs{};
            int x = 0, y = 0;
            Window child = 0;
            // attrs.x and attrs.y are relative to the parent, so the window's origin is translated
            // to the root for its place on the screen.
            if (XGetWindowAttributes(d, w, &attrs) &&
                XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
                found = XWindowInfo{w, x, y, attrs.width, attrs.height, attrs.map_state == IsViewable};
                return;
            }
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n; ++i)
                walk(children[i]);
            if (children)
                XFree(children);
        }
    };
    walk(DefaultRootWindow(d));
    return found;
}

std::optional<XWindowInfo> XDisplay::waitForMappedWindow(
    const QString& title, int ms, const std::function<bool()>& running) const
{
    QElapsedTimer t;
    t.start();
    // The program is checked before each look, so the wait ends soon after it does, not at the
    // full time.
    while (t.elapsed() < ms && running()) {
        if (auto w = findWindow(title); w && w->mapped)
            return w;
        QTest::qWait(100);
    }
    return std::nullopt;
}

std::optional<QColor> XDisplay::pixel(unsigned long window, int x, int y) const
{
    if (!display_)
        return std::nullopt;
    Display* d = dpy(display_);
    ErrorTrap trap(d);
    int rx = 0, ry = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child))
        return std::nullopt;
    XImage* image = XGetImage(d, DefaultRootWindow(d), rx, ry, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Taken as eight bits a channel with red highest: 0x336699 gives 51, 102, 153.
    return QColor(
        static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

bool XDisplay::screenshot(unsigned long window, const QString& path) const
{
    if (!display_)
        return false;
    Display* d = dpy(display_);
    ErrorTrap trap(d);
    XWindowAttributes attrs{};
    int rx = 0, ry = 0;
    Window child = 0;
    if (!XGetWindowAttributes(d, window, &attrs) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child))
        return false;
    // The server refuses a rectangle that leaves the screen, so a window partly off it gives no
    // image and the answer is false.
    XImage* image = XGetImage(d, DefaultRootWindow(d), rx, ry, static_cast<unsigned>(attrs.width),
        static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    QImage out(attrs.width, attrs.height, QImage::Format_RGB32);
    // Format_RGB32 wants the top byte at 0xFF, which a pixel of the screen need not carry.
    for (int yy = 0; yy < attrs.height; ++yy)
        for (int xx = 0; xx < attrs.width; ++xx)
            out.setPixel(xx, yy, static_cast<QRgb>(XGetPixel(image, xx, yy)) | 0xFF000000u);
    XDestroyImage(image);
    return out.save(path);
}

bool XDisplay::requestClose(unsigned long window) const
{
    if (!display_)
        return false;
    Display* d = dpy(display_);
    ErrorTrap trap(d);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
    // XSendEvent's result does not tell whether the window exists; that error comes later, so
    // failed() waits for it. True means the message was sent, not that the window closed.
    return sent && !trap.failed();
}

} // namespace velmora::test
