/*
 * Runs one piece of asynchronous work at a time per action and decides, when it ends, what still
 * reaches the person. start() notes the top page and the current generation, then perform() awaits
 * the work, runs `always` on success and lets the rest through only while stillShown() holds.
 * RecordActions keeps one such action per record id and relays their busy changes.
 */
#include "state/user_action.h"

#include "api/http/friendly_error.h"
#include "state/navigation.h"
#include "utils/log.h"
#include "utils/start_detached.h"
#include "widgets/snack_bar_service.h"

#include <QQmlEngine>

namespace velmora {

void postSnackBar(const QObject* context, const QString& text, SnackBarStyle style)
{
    if (text.isEmpty())
        return;
    QQmlEngine* engine = nullptr;
    for (const QObject* object = context; object && !engine; object = object->parent())
        engine = qmlEngine(object);
    SnackBarService* service = SnackBarService::of(engine);
    if (!service)
        return;
    if (style.replacesCurrent)
        service->hideCurrent();
    service->show(text, style.durationMs);
}

UserAction::UserAction(ScreenState* owner)
    : QObject(owner)
    , owner_(owner)
{ }

UserAction::~UserAction() = default;

int UserAction::topPage() const
{
    ProviderContainer* container = owner_->container();
    if (!container)
        return 0;
    const auto navigation = container->read(navigationProvider);
    return navigation ? navigation->topPage() : 0;
}

bool UserAction::stillShown() const
{
    // If work starts in generation 0 and drop() makes it 1, the two differ and the result is held
    // back; the next start() notes 1 and shows again.
    return busy_ && started_ == generation_ && topPage() == page_;
}

void UserAction::drop()
{
    ++generation_;
}

void UserAction::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

bool UserAction::start(std::function<QCoro::Task<>()> work, std::function<void()> always,
    std::function<void()> shown, std::function<void(const std::exception_ptr&)> failed, QString successText,
    QString failureText)
{
    if (busy_)
        return false;
    page_ = topPage();
    started_ = generation_;
    // The page, the generation and busy are set before the work is called: a start() made from
    // within it is refused, and work that ends at once finds them in place.
    setBusy(true);
    startDetached(perform(this, std::move(work), std::move(always), std::move(shown), std::move(failed),
                      std::move(successText), std::move(failureText)),
        lcState());
    return true;
}

// Static, with the action held by a QPointer, because the work may outlive it: `always` must run
// even then. The parameters are taken by value so that they live in the coroutine across the
// await.
QCoro::Task<> UserAction::perform(QPointer<UserAction> self, std::function<QCoro::Task<>()> work,
    std::function<void()> always, std::function<void()> shown,
    std::function<void(const std::exception_ptr&)> failed, QString successText, QString failureText)
{
    std::exception_ptr error;
    try {
        co_await work();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        try {
            // A failure here is only logged, so the success is still shown and the action does not
            // stay busy.
            always();
        } catch (...) {
            qCWarning(lcState) << "an action's follow-up failed";
        }
    }
    if (!self)
        co_return;
    // Still busy through the follow-up (a save dialog waits there), so
    // nothing starts again meanwhile.
    if (self->stillShown()) {
        // The message first: the follow-up may close the page, and this with it.
        if (!error) {
            postSnackBar(self->owner_, successText);
            shown();
        } else if (failed) {
            failed(error);
        } else {
            postSnackBar(self->owner_, failureText.isEmpty() ? friendlyErrorMessage(error) : failureText);
        }
    }
    // Looked at again because shown() or failed() may have destroyed the action.
    if (!self)
        co_return;
    self->setBusy(false);
    emit self->finished();
}

RecordActions::RecordActions(ScreenState* owner)
    : QObject(owner)
    , owner_(owner)
{ }

UserAction& RecordActions::of(const QString& id)
{
    // For a new id, operator[] inserts a null pointer; the reference lets the lines below fill
    // that same entry.
    UserAction*& action = actions_[id];
    if (!action) {
        action = new UserAction(owner_);
        connect(action, &UserAction::busyChanged, this, &RecordActions::busyChanged);
    }
    return *action;
}

bool RecordActions::busy(const QString& id) const
{
    // value() gives null for an id never acted on and, unlike of(), adds no entry.
    const UserAction* action = actions_.value(id);
    return action && action->busy();
}

void RecordActions::drop()
{
    for (UserAction* action : std::as_const(actions_))
        action->drop();
}

QStringList RecordActions::busyIds() const
{
    QStringList ids;
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        if (it.value()->busy())
            ids << it.key();
    }
    return ids;
}

} // namespace velmora
