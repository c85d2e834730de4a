#include "widgets/async_list_state.h"

namespace velmora {

AsyncList::Shown AsyncList::shown(bool loading, bool hasError, bool hasData, bool errorReplacesData)
{
    if (hasError && errorReplacesData)
        return Error;
    if (hasData)
        return Data;
    if (hasError)
        return Error;
    if (loading)
        return Loading;
    return Data; // loaded and empty: the data view shows its own empty state
}

} // namespace velmora
