#pragma once
#include <QCoroTask>

class QLoggingCategory;

namespace velmora {

// Starts a task without waiting for it. Its failure is logged in the category
// (see utils/log.h) and never escapes.
void startDetached(QCoro::Task<> task, const QLoggingCategory& category);

template <class T>
void startDetached(QCoro::Task<T> task, const QLoggingCategory& category)
{
    startDetached([](QCoro::Task<T> t) -> QCoro::Task<> { co_await t; }(std::move(task)), category);
}

} // namespace velmora
