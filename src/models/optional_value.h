#pragma once

// Optional record fields as QML sees them: the value, or undefined for none.

#include <QVariant>

#include <optional>

namespace velmora {

template <typename T>
QVariant optionalValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace velmora
