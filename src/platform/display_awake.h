#pragma once
#include <memory>

namespace velmora::platform {

// Keeps the display awake (no screen saver, no power-off) while a video
// plays: the freedesktop screen saver's inhibition over D-Bus on Linux, the
// thread execution state on Windows. Called on the interface thread only.
class DisplayAwake {
public:
    virtual ~DisplayAwake() = default;
    virtual void setKeptAwake(bool on) = 0;

    // The process's service (made on first use); tests install their own.
    static DisplayAwake& instance();
    static void setInstance(std::shared_ptr<DisplayAwake> service);
};

// This platform's service.
std::shared_ptr<DisplayAwake> createDisplayAwake();

// One player's claim on the display: the display stays awake while at least
// one hold is on (an episode change briefly has two players).
class DisplayAwakeHold {
public:
    DisplayAwakeHold() = default;
    ~DisplayAwakeHold() { set(false); }
    DisplayAwakeHold(const DisplayAwakeHold&) = delete;
    DisplayAwakeHold& operator=(const DisplayAwakeHold&) = delete;

    void set(bool on);
    bool isOn() const { return on_; }

private:
    bool on_ = false;
};

} // namespace velmora::platform
