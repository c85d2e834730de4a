/*
 * Stores the value and status QML reads, and signals only when they change.
 */
#include "state/value_holder.h"

namespace velmora {

void ValueHolder::setValue(const QVariant& value)
{
    // Nullness is compared too, because `empty` depends on it.
    if (value == value_ && value.isNull() == value_.isNull())
        return;
    const bool wasNull = value_.isNull();
    value_ = value;
    emit valueChanged();
    if (status_.loaded && wasNull != value_.isNull())
        emit statusChanged(); // empty changed
}

void ValueHolder::setStatus(const ViewStatus& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

} // namespace velmora
