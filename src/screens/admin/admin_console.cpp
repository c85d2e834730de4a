#include "screens/admin/admin_console.h"

#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>

namespace velmora {

QString countLabel(qint64 count, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count >= 2 ? QStringLiteral("s") : QString());
}

QString failureText(const std::exception& error)
{
    QString text;
    if (const auto* message = dynamic_cast<const MessageError*>(&error))
        text = message->message();
    else if (const auto* http = dynamic_cast<const http::HttpException*>(&error))
        text = http->body().errorText().value_or(QString()).trimmed();
    if (text.isEmpty())
        text = friendlyErrorMessage(error);
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

namespace {

// A caught failure read by `describe`; one that is no std::exception gets its French sentence.
template <class Describe>
QString describeFailure(const std::exception_ptr& error, Describe describe)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return friendlyErrorMessage(error);
    }
}

} // namespace

QString failureText(const std::exception_ptr& error)
{
    return describeFailure(error, [](const std::exception& e) { return failureText(e); });
}

namespace {

struct ClockPause {
    int ms;
    std::shared_ptr<platform::TimerHandle> timer = std::make_shared<platform::TimerHandle>();

    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Resumed from the event loop, not from inside the timer's own call.
        *timer = platform::Clock::instance().startTimer(ms, false, [handle] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept { }
};

} // namespace

QCoro::Task<void> pauseFor(int ms)
{
    // A named awaiter: GCC 12 destroys an aggregate temporary of a co_await twice.
    ClockPause pause{ms};
    co_await pause;
}

} // namespace velmora
