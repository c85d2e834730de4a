#pragma once
// What a view shows of an asynchronous provider value, in the view's terms.
#include "api/http/friendly_error.h"
#include "state/async_value.h"

#include <QString>

namespace velmora {

struct ViewStatus {
    bool loading = false; // nothing to show yet: the first load is in flight
    bool refreshing = false; // a reload is in flight over what is shown
    bool loaded = false; // data arrived and is the latest state
    bool failed = false; // the latest computation failed
    QString errorText; // the French sentence of that failure, else empty

    friend bool operator==(const ViewStatus&, const ViewStatus&) = default;
};

// A refresh over shown data or over a failure is not "loading": the view keeps
// what it shows until the answer arrives.
template <class T>
ViewStatus viewStatusOf(const AsyncValue<T>& value)
{
    ViewStatus status;
    status.loading = value.kind() == AsyncValue<T>::Kind::Loading && !value.hasData();
    status.refreshing = value.isLoading() && !status.loading;
    status.loaded = value.kind() == AsyncValue<T>::Kind::Data;
    status.failed = value.hasError();
    if (status.failed)
        status.errorText = friendlyErrorMessage(value.error());
    return status;
}

} // namespace velmora
