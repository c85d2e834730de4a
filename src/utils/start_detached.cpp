#include "utils/start_detached.h"

#include <QByteArray>
#include <QtDebug>

#include <exception>

namespace velmora {

namespace {

QCoro::Task<> runDetached(QCoro::Task<> task, QByteArray tag)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        qDebug().noquote() << tag << "tâche en échec :" << e.what();
    } catch (...) {
        qDebug().noquote() << tag << "tâche en échec";
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const char* tag)
{
    runDetached(std::move(task), QByteArray(tag));
}

} // namespace velmora
