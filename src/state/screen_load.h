#pragma once
// A list or a value a screen loads itself with a client call (what no
// provider holds). One member owns the model QML reads, its status, the
// newest-request ticket and the call, so the screen's load is one line:
//
//     ListLoad<InvoiceInfo> invoices_{[](const InvoiceInfo& i) { return i.id; }};
//     invoices_.load(container(), accountPortalClientProvider,
//         [](AccountPortalClient& client) { return client.getInvoices(); });
//     invoices_.reload(); // the same call again, as the model's retry() does
//
// - Only the newest call changes the model; an answer that comes after the
//   owner died, or after a newer call started, is dropped.
// - The first load shows `loading`; a reload keeps the rows shown (in step by
//   id, so the focused delegate stays) and shows `refreshing`.
// - A failure is logged and keeps the rows. The model shows `failureText`
//   (or what `describe` makes of the error, else the error's French
//   sentence) as its errorText, unless the page tells the failure its own
//   way (`failed`, a snack bar): then the model stays loaded and shows what
//   it had, or its empty text.
#include "api/http/friendly_error.h"
#include "state/latest_request.h"
#include "state/provider_container.h"
#include "state/record_list_model.h"
#include "state/value_holder.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace velmora {

template <class T>
struct LoadSteps {
    // Awaited before the call (a stored token being read); a load outrun or
    // whose owner died meanwhile sends nothing.
    std::function<QCoro::Task<>()> before = {};
    QString failureText = {};
    // The failure's text when it depends on the error (else failureText).
    std::function<QString(const std::exception_ptr&)> describe = {};
    // Tells the failure the page's own way; the model then stays loaded.
    std::function<void(const std::exception_ptr&)> failed = {};
    // After the model took the answer.
    std::function<void(const T&)> shown = {};
};

template <class Model, class T>
class Load {
public:
    // A work that waits between requests (a retry after a pause) may take
    // its ticket, to send nothing more once outrun.
    using Work = std::function<QCoro::Task<T>(const LatestRequest::Ticket&)>;

    template <class... Args>
    explicit Load(Args&&... modelArgs)
        : model_(std::forward<Args>(modelArgs)...)
    {
        model_.setRetry([this] { reload(); });
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

    Model& model() { return model_; }
    const Model& model() const { return model_; }
    // A call of this load is in flight.
    bool running() const { return running_; }
    // A call of this load has answered once (the model shows its data).
    bool arrived() const { return arrived_; }

    // Remembers the call and runs it; a call still in flight is outrun. A
    // new call (a new search) clears the last failure; a reload keeps it
    // shown until its answer.
    template <class F>
    void load(F work, LoadSteps<T> steps = {})
    {
        if constexpr (std::is_invocable_v<F&, const LatestRequest::Ticket&>)
            work_ = std::move(work);
        else
            work_ = [work = std::move(work)](const LatestRequest::Ticket&) { return work(); };
        steps_ = std::move(steps);
        ViewStatus status = model_.status();
        status.failed = false;
        status.errorText.clear();
        model_.setStatus(status);
        reload();
    }
    // The call on the client a provider holds when the call starts (after
    // `before`), kept alive until it answers.
    template <class P, class F>
    void load(ProviderContainer* container, const P& clientProvider, F call, LoadSteps<T> steps = {})
    {
        load(
            [container, provider = &clientProvider, call = std::move(call)]() -> QCoro::Task<T> {
                const auto client = container->read(*provider);
                co_return co_await call(*client);
            },
            std::move(steps));
    }

    // Runs the remembered call again (nothing before the first load()).
    void reload()
    {
        if (!work_)
            return;
        ViewStatus status = model_.status();
        if (arrived_) {
            status.refreshing = true;
        } else {
            // A retry after a failure keeps the error shown until an answer.
            status.loading = true;
        }
        running_ = true;
        model_.setStatus(status);
        startDetached(run(requests_.next(), steps_.before, work_), lcState());
    }
    // No answer in flight changes the model any more (its section was left).
    void cancel()
    {
        requests_.cancel();
        if (!running_)
            return;
        running_ = false;
        ViewStatus status = model_.status();
        status.loading = false;
        status.refreshing = false;
        model_.setStatus(status);
    }

    // Back to nothing loaded (a search field emptied): no rows, no status,
    // and the call in flight is outrun.
    void clear()
    {
        requests_.cancel();
        running_ = false;
        arrived_ = false;
        put(T{});
        model_.setStatus({});
    }

private:
    // `this` is touched only while the ticket is the newest, so while this lives.
    QCoro::Task<> run(LatestRequest::Ticket ticket, std::function<QCoro::Task<>()> before, Work work)
    {
        std::exception_ptr error;
        std::optional<T> answer;
        try {
            if (before) {
                co_await before();
                if (!ticket.isLatest())
                    co_return;
            }
            answer = co_await work(ticket);
        } catch (const std::exception& failure) {
            qCWarning(lcState) << "a screen's load failed:" << failure.what();
            error = std::current_exception();
        } catch (...) {
            qCWarning(lcState) << "a screen's load failed";
            error = std::current_exception();
        }
        if (!ticket.isLatest())
            co_return;
        running_ = false;
        ViewStatus status;
        if (answer) {
            arrived_ = true;
            put(*answer);
            status.loaded = true;
            model_.setStatus(status);
            if (steps_.shown)
                steps_.shown(*answer);
            co_return;
        }
        if (steps_.failed) {
            status.loaded = true;
            model_.setStatus(status);
            steps_.failed(error);
            co_return;
        }
        status.failed = true;
        if (steps_.describe)
            status.errorText = steps_.describe(error);
        else
            status.errorText =
                steps_.failureText.isEmpty() ? friendlyErrorMessage(error) : steps_.failureText;
        model_.setStatus(status);
    }

    void put(const T& answer)
    {
        if constexpr (std::is_base_of_v<RecordListModel, Model>)
            model_.setRecords(answer);
        else
            model_.set(answer);
    }

    Model model_;
    LatestRequest requests_;
    Work work_;
    LoadSteps<T> steps_;
    bool running_ = false;
    bool arrived_ = false;
};

// A list of T (a Q_GADGET record) with T's id.
template <class T>
using ListLoad = Load<ListModelOf<T>, QList<T>>;
// One value of T (an optional shows as its value or as none).
template <class T>
using ValueLoad = Load<ValueHolderOf<T>, T>;

} // namespace velmora
