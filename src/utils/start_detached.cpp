#include "utils/start_detached.h"

#include <QLoggingCategory>

#include <exception>

namespace velmora {

namespace {

// The category outlives the task: categories are process-wide objects.
QCoro::Task<> runDetached(QCoro::Task<> task, const QLoggingCategory* category)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        qCDebug(*category).noquote() << "tâche en échec :" << e.what();
    } catch (...) {
        qCDebug(*category).noquote() << "tâche en échec";
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const QLoggingCategory& category)
{
    runDetached(std::move(task), &category);
}

} // namespace velmora
