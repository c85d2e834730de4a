/*
 * Runs a first-in, first-out queue whose front entry is the message on display, timed by one
 * single-shot timer. An expiry, a manual hide and a chosen action meet in hideCurrent, which pops
 * the front and has startCurrent arm the timer for the next. The change is announced for an
 * emptied queue too, which is how observers learn that nothing shows.
 */
#include "widgets/snack_bar_service.h"

#include <QQmlEngine>

namespace velmora {

SnackBarService::SnackBarService(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackBarService::hideCurrent);
}

SnackBarService* SnackBarService::of(QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    const int id = qmlTypeId("Velmora", 1, 0, "SnackBarService");
    return engine->singletonInstance<SnackBarService*>(id);
}

int SnackBarService::show(const QString& text, int durationMs, const QString& actionText)
{
    const int id = nextId_++;
    queue_.push_back({id, text, durationMs > 0 ? durationMs : defaultDurationMs, actionText});
    if (queue_.size() == 1)
        startCurrent();
    return id;
}

void SnackBarService::hideCurrent()
{
    if (queue_.empty())
        return;
    timer_.stop();
    queue_.pop_front();
    startCurrent();
}

void SnackBarService::clear()
{
    if (queue_.empty())
        return;
    timer_.stop();
    queue_.clear();
    emit currentChanged();
}

void SnackBarService::triggerAction()
{
    if (queue_.empty() || queue_.front().actionText.isEmpty())
        return;
    // Read before hideCurrent pops the entry that holds it.
    const int id = queue_.front().id;
    hideCurrent();
    emit actionTriggered(id);
}

void SnackBarService::startCurrent()
{
    if (!queue_.empty())
        timer_.start(queue_.front().durationMs);
    emit currentChanged();
}

} // namespace velmora
