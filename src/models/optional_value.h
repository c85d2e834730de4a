#pragma once

// Optional record fields as QML sees them: the value, or undefined for none.
// Every record names its adaptor after the field: fooValue() for foo.

#include <QVariant>

#include <optional>

namespace velmora {

template <typename T>
QVariant optionalValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace velmora
