#pragma once
// What the window's snack-bar service is asked to show, for tests of states:
// the engine of a view, or one of its own that imported the application's
// module, whose service records every message in order. Each message is let
// go as soon as it is recorded, so one queued behind it is recorded too.
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <memory>

namespace velmora {
class SnackBarService;
}

namespace velmora::test {

class SnackBars {
public:
    SnackBars();
    explicit SnackBars(QQmlEngine& engine);
    ~SnackBars();

    // The state counts as made by this engine, so that its messages reach
    // the service (a state made in C++ belongs to no engine).
    void adopt(QObject* state);

    QStringList texts;
    QList<int> durationsMs;

private:
    void listen();

    std::unique_ptr<QQmlEngine> own_;
    QQmlEngine* engine_ = nullptr;
    SnackBarService* service_ = nullptr;
    QObject receiver_;
};

} // namespace velmora::test
