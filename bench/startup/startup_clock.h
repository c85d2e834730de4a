#pragma once
// The first frame of a started program, timed from its starter's spawn moment:
// the starter puts its monotonic clock reading in VELMORA_BENCH_SPAWN_NS and
// the started program prints "first-frame-ms <n>" at its window's first swap.
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

namespace velmora::bench {

inline long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

inline void reportFirstFrame(QQuickWindow* window)
{
    const long long spawned = qEnvironmentVariable("VELMORA_BENCH_SPAWN_NS").toLongLong();
    // frameSwapped comes from the render thread: only the clock and stdout here.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [spawned] {
            std::printf("first-frame-ms %.1f\n", (monotonicNs() - spawned) / 1e6);
            std::fflush(stdout);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

} // namespace velmora::bench
