#pragma once
// An action a person starts (submit, remove, download, confirm), owned by the
// screen state that offers it:
//
//     UserAction favorite_{this};
//     favorite_.run([client, id]() -> QCoro::Task<> { co_await client->addFavorite(id); },
//         {.always = [c] { c->invalidate(favoritesProvider); },
//             .shown = [this] { setFavorite(true); },
//             .successText = QStringLiteral("Ajouté aux favoris")});
//
// - `busy` is true while the work and its follow-up run (QML disables the
//   button on it); a second run() meanwhile does nothing.
// - When the work succeeds, `always` runs whatever became of the page: what
//   must be invalidated still is.
// - The rest of the result (`shown`, `failed`, the snack bars) reaches the
//   person only while the page the action started on is still the one on top
//   of the router's stack, its owner lives and drop() was not called since (a
//   dialog closed, a console section left). Otherwise it is dropped: nothing
//   is pushed, popped or opened over another page.
// - Messages go through the window's SnackBarService; without `failed`, a
//   failure shows `failureText`, else the error's French sentence.
#include "state/screen_state.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmora {

// What follows an action's work. For a work that gives a value, `always` and
// `shown` take it.
template <class T>
struct ActionSteps {
    std::function<void(const T&)> always = {};
    std::function<void(const T&)> shown = {};
    std::function<void(const std::exception_ptr&)> failed = {};
    QString successText = {};
    QString failureText = {};
};

template <>
struct ActionSteps<void> {
    std::function<void()> always = {};
    std::function<void()> shown = {};
    std::function<void(const std::exception_ptr&)> failed = {};
    QString successText = {};
    QString failureText = {};
};

// How a message shows: for how long (0: the service's 4 s), and whether it
// takes the place of the one showing instead of waiting behind it (a card's
// progress followed by its outcome).
struct SnackBarStyle {
    int durationMs = 0;
    bool replacesCurrent = false;
};

// The one road of a message to the person: the snack-bar service of the
// engine that made context or its nearest parent (nothing when none did: a
// state made in C++).
void postSnackBar(const QObject* context, const QString& text, SnackBarStyle style = {});

class UserAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen state owns its actions")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit UserAction(ScreenState* owner);
    ~UserAction() override;

    bool busy() const { return busy_; }

    // Starts the work unless one runs; returns whether it started. The work
    // is called at once (a function, so that nothing is sent when refused).
    template <class Work>
    bool run(Work work, ActionSteps<typename std::invoke_result_t<Work&>::value_type> steps = {})
    {
        using T = typename std::invoke_result_t<Work&>::value_type;
        if constexpr (std::is_void_v<T>) {
            return start(
                std::function<QCoro::Task<>()>(std::move(work)),
                [always = std::move(steps.always)] {
                    if (always)
                        always();
                },
                [shown = std::move(steps.shown)] {
                    if (shown)
                        shown();
                },
                std::move(steps.failed), std::move(steps.successText), std::move(steps.failureText));
        } else {
            auto result = std::make_shared<std::optional<T>>();
            std::function<QCoro::Task<T>()> inner(std::move(work));
            return start(
                [inner = std::move(inner), result]() -> QCoro::Task<> { *result = co_await inner(); },
                [always = std::move(steps.always), result] {
                    if (always)
                        always(**result);
                },
                [shown = std::move(steps.shown), result] {
                    if (shown)
                        shown(**result);
                },
                std::move(steps.failed), std::move(steps.successText), std::move(steps.failureText));
        }
    }

    // The answer of the work in flight reaches nobody (its dialog closed, its
    // section left); what must be invalidated still is. The action stays
    // busy until that work ends.
    Q_INVOKABLE void drop();

    // Whether a result would reach the person now: the owner's page is on top
    // and nothing was dropped since the work started.
    bool stillShown() const;

signals:
    void busyChanged();
    // The work ended, shown or not (tests wait on it).
    void finished();

private:
    bool start(std::function<QCoro::Task<>()> work, std::function<void()> always, std::function<void()> shown,
        std::function<void(const std::exception_ptr&)> failed, QString successText, QString failureText);
    static QCoro::Task<> perform(QPointer<UserAction> self, std::function<QCoro::Task<>()> work,
        std::function<void()> always, std::function<void()> shown,
        std::function<void(const std::exception_ptr&)> failed, QString successText, QString failureText);
    int topPage() const;
    void setBusy(bool busy);

    ScreenState* owner_;
    bool busy_ = false;
    int page_ = 0; // the router page on top when the work started
    int generation_ = 0; // bumped by drop()
    int started_ = 0; // the generation the work started in
};

// The actions of a list's rows where several records may be acted on at once
// (a request's status, a release's publication): one UserAction per record
// id, made on first use, so a second start on the same record does nothing
// while another record's action runs freely.
class RecordActions : public QObject {
    Q_OBJECT

public:
    explicit RecordActions(ScreenState* owner);

    UserAction& of(const QString& id);
    bool busy(const QString& id) const;
    // drop() on every record's action.
    void drop();
    // The records whose action runs, in no particular order.
    QStringList busyIds() const;

signals:
    // A record's action started or ended.
    void busyChanged();

private:
    ScreenState* owner_;
    QHash<QString, UserAction*> actions_;
};

} // namespace velmora
