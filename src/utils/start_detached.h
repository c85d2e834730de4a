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

// For callers that still write their tag themselves: it heads the line.
void startDetached(QCoro::Task<> task, const char* tag);

template <class T>
void startDetached(QCoro::Task<T> task, const char* tag)
{
    startDetached([](QCoro::Task<T> t) -> QCoro::Task<> { co_await t; }(std::move(task)), tag);
}

} // namespace velmora
