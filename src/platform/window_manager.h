#pragma once
#include <QObject>
#include <QPointer>

class QWindow;

namespace velmora::platform {

// The desktop window manager of the main window: full screen, close
// interception and destruction.
class WindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process's window manager, bound to the main window by start-up.
    static WindowManager* instance();
    static void install(QWindow* window);
    static void setInstance(WindowManager* manager); // tests

    virtual void setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;
    // While set, the close button only emits closeRequested.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Destroys the main window; the program then ends.
    virtual void destroyWindow() = 0;

signals:
    void closeRequested();
    void fullScreenChanged(bool on);
};

class QtWindowManager final : public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWindow* window);

    void setFullScreen(bool on) override;
    bool isFullScreen() const override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return preventClose_; }
    void destroyWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    bool preventClose_ = false;
    Qt::WindowStates beforeFullScreen_ = Qt::WindowNoState;
};

} // namespace velmora::platform
