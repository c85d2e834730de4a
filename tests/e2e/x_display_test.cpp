// The window probes of the end-to-end tests when a window goes away under
// them: they answer nothing for it instead of ending the test program.
#include "x_display.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using velmora::test::XDisplay;

namespace {

// A second client of the display, as the program under test is.
class OtherClient {
public:
    OtherClient()
        : d_(XOpenDisplay(nullptr))
    { }
    ~OtherClient()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    Display* display() const { return d_; }
    Window createWindow(const char* title)
    {
        const Window w = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 64, 48, 0, 0, 0);
        XStoreName(d_, w, title);
        XMapWindow(d_, w);
        XSync(d_, False);
        return w;
    }

private:
    Display* d_ = nullptr;
};

class XDisplayLostWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.isOpen() || !other.display())
            GTEST_SKIP() << "no X display (run through the test command)";
    }
    XDisplay display;
    OtherClient other;
};

} // namespace

TEST_F(XDisplayLostWindow, ProbesOfAWindowThatIsGoneAnswerNothing)
{
    const Window w = other.createWindow("lost window");
    XDestroyWindow(other.display(), w);
    XSync(other.display(), False);

    EXPECT_FALSE(display.pixel(w, 1, 1));
    EXPECT_FALSE(display.screenshot(w, QStringLiteral(VELMORA_BIN_DIR "/../lost-window.png")));
    EXPECT_FALSE(display.requestClose(w));
    EXPECT_FALSE(display.findWindow(QStringLiteral("lost window")));
}

TEST_F(XDisplayLostWindow, TheWindowSearchSkipsWindowsThatGoAwayDuringIt)
{
    const Window kept = other.createWindow("kept window");
    // A client that makes and destroys windows all the while, as a program's
    // graphics set-up does with its short-lived windows.
    std::atomic<bool> stop = false;
    std::thread churn([&] {
        OtherClient client;
        if (!client.display())
            return;
        while (!stop) {
            Window made[16];
            for (Window& w : made)
                w = client.createWindow("short-lived window");
            for (Window w : made)
                XDestroyWindow(client.display(), w);
            XSync(client.display(), False);
        }
    });
    // A title that no window has: every search walks the whole tree.
    int notFound = 0;
    constexpr int searches = 300;
    for (int i = 0; i < searches; ++i) {
        if (!display.findWindow(QStringLiteral("no such window")))
            ++notFound;
    }
    stop = true;
    churn.join();
    EXPECT_EQ(notFound, searches);
    const auto found = display.findWindow(QStringLiteral("kept window"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, kept);
}
