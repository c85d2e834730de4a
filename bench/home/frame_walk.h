#pragma once
// What the home bench measures, the same way in the program and in its plain
// reference: the frames while an arrow key is held along a row, and the first
// frame with every picture on screen drawn.

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
    Qt::KeyboardModifiers modifiers, const QString& text, bool autorep, ushort count);

namespace velmora::bench {

struct Pass {
    std::vector<double> frameMs; // from the animation step to the swap: the frame's own cost
    std::vector<double> intervalMs; // between swaps while the focus moves
    int steps = 0;

    void add(const Pass& other)
    {
        frameMs.insert(frameMs.end(), other.frameMs.begin(), other.frameMs.end());
        intervalMs.insert(intervalMs.end(), other.intervalMs.begin(), other.intervalMs.end());
        steps += other.steps;
    }
};

// Holds the arrow key (X11-style repeats, 30 a second) until the focus stops
// moving; `eachStep` runs after each repeat.
inline void holdArrow(QQuickWindow& window, int key, Pass& pass, const std::function<void()>& eachStep = {})
{
    // Shared with the render thread, which may still be in a slot as it is
    // disconnected.
    struct Log {
        QElapsedTimer clock;
        std::atomic<qint64> begun{-1};
        std::mutex lock;
        std::vector<std::pair<qint64, qint64>> frames; // (begun, swapped)
    };
    const auto log = std::make_shared<Log>();
    log->clock.start();
    QElapsedTimer& clock = log->clock;
    std::mutex& lock = log->lock;
    std::vector<std::pair<qint64, qint64>>& frames = log->frames;
    auto started = QObject::connect(
        &window, &QQuickWindow::afterAnimating, &window,
        [log] {
            if (log->begun.load() < 0)
                log->begun = log->clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    auto swapped = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [log] {
            const qint64 from = log->begun.exchange(-1);
            const std::lock_guard<std::mutex> guard(log->lock);
            log->frames.emplace_back(from, log->clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    qt_handleKeyEvent(&window, QEvent::KeyPress, key, Qt::NoModifier, {}, false, 1);
    QQuickItem* previous = window.activeFocusItem();
    qint64 lastMove = clock.nsecsElapsed();
    int still = 0;
    while (still < 15) {
        QTest::qWait(33);
        qt_handleKeyEvent(&window, QEvent::KeyRelease, key, Qt::NoModifier, {}, true, 1);
        qt_handleKeyEvent(&window, QEvent::KeyPress, key, Qt::NoModifier, {}, true, 1);
        if (eachStep)
            eachStep();
        QQuickItem* now = window.activeFocusItem();
        if (now == previous) {
            ++still;
        } else {
            still = 0;
            ++pass.steps;
            lastMove = clock.nsecsElapsed();
        }
        previous = now;
    }
    qt_handleKeyEvent(&window, QEvent::KeyRelease, key, Qt::NoModifier, {}, false, 1);
    QTest::qWait(300);
    QObject::disconnect(started);
    QObject::disconnect(swapped);
    const std::lock_guard<std::mutex> guard(lock);
    // The scrolling settles within a few frames of the last move; the idle
    // time after it is no frame.
    const qint64 end = lastMove + 400'000'000;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].second > end)
            break;
        if (frames[i].first >= 0)
            pass.frameMs.push_back(double(frames[i].second - frames[i].first) / 1e6);
        if (i > 0)
            pass.intervalMs.push_back(double(frames[i].second - frames[i - 1].second) / 1e6);
    }
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// Whether every picture with a source that lies on the window and whose
// surroundings show has finished loading. A picture's own visibility (and its
// wrapper's, which the program hides while it loads) is not asked.
inline bool everyPictureOnScreenLoaded(QQuickItem* root, QQuickWindow* window)
{
    const QRectF screen(QPointF(0, 0), window->size());
    std::vector<QQuickItem*> items{root};
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        const QList<QQuickItem*> children = item->childItems();
        items.insert(items.end(), children.begin(), children.end());
        if (!item->inherits("QQuickImageBase") || item->property("source").toUrl().isEmpty())
            continue;
        QQuickItem* around = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
        if (!around || !around->isVisible())
            continue;
        const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!shown.intersects(screen))
            continue;
        const int status = item->property("status").toInt(); // Null, Ready, Loading, Error
        if (status == 0 || status == 2)
            return false;
    }
    return true;
}

// Waits until every picture on screen has loaded, then for the next swap;
// the time since `clock` started, -1 past the wait.
inline double firstFullFrame(
    QQuickItem* root, QQuickWindow* window, const QElapsedTimer& clock, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return everyPictureOnScreenLoaded(root, window); }, timeoutMs))
        return -1;
    // Shared with the render thread, which may still be in the slot as it is
    // disconnected.
    const auto swapped = std::make_shared<std::atomic<bool>>(false);
    const auto swap = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [swapped] { *swapped = true; }, Qt::DirectConnection);
    window->update();
    const bool shown = QTest::qWaitFor([&] { return swapped->load(); }, 5000);
    QObject::disconnect(swap);
    return shown ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace velmora::bench
