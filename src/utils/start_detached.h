#pragma once
#include <QCoroTask>

namespace velmora {

// Starts a task without waiting for it. Its failure is logged with the tag and
// never escapes.
void startDetached(QCoro::Task<> task, const char* tag);

template <class T>
void startDetached(QCoro::Task<T> task, const char* tag)
{
    startDetached([](QCoro::Task<T> t) -> QCoro::Task<> { co_await t; }(std::move(task)), tag);
}

} // namespace velmora
