#include "utils/start_detached.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <exception>

namespace velmora {

namespace {

// The category outlives the task: categories are process-wide objects.
QCoro::Task<> runDetached(QCoro::Task<> task, const QLoggingCategory* category, QByteArray tag)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        if (tag.isEmpty())
            qCDebug(*category).noquote() << "tâche en échec :" << e.what();
        else
            qDebug().noquote() << tag << "tâche en échec :" << e.what();
    } catch (...) {
        if (tag.isEmpty())
            qCDebug(*category).noquote() << "tâche en échec";
        else
            qDebug().noquote() << tag << "tâche en échec";
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const QLoggingCategory& category)
{
    runDetached(std::move(task), &category, QByteArray());
}

void startDetached(QCoro::Task<> task, const char* tag)
{
    runDetached(std::move(task), nullptr, QByteArray(tag));
}

} // namespace velmora
