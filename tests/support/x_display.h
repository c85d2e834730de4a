#pragma once
// Probes of the X display that the end-to-end tests run under (Xvfb): find a
// top-level window by its title, read its size and its pixels, ask it to close
// as a window manager would. A window that goes away while it is read counts
// as not there: the probe answers nothing and the failed request is logged.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace velmora::test {

struct XWindowInfo {
    unsigned long id = 0;
    // Position of its top-left corner on the screen.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
};

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    std::optional<XWindowInfo> findWindow(const QString& title) const;
    // Waits, the event loop running, for that window to be mapped, while
    // `running` holds (the program that shows it has not ended).
    std::optional<XWindowInfo> waitForMappedWindow(
        const QString& title, int ms, const std::function<bool()>& running) const;
    // Colour at a point of the window, read from the screen (what a user sees).
    std::optional<QColor> pixel(unsigned long window, int x, int y) const;
    // Saves what the screen shows of the window as a PNG.
    bool screenshot(unsigned long window, const QString& path) const;
    // WM_DELETE_WINDOW, the close button's message.
    bool requestClose(unsigned long window) const;

private:
    void* display_ = nullptr;
};

} // namespace velmora::test
