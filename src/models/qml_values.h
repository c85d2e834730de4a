#pragma once
#include <QList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace velmora {

// QML has no optional: an absent value reaches it as an empty QVariant
// (undefined), records inside lists as QVariants holding the gadget.
template <typename T>
QVariant qmlValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <typename T>
QVariantList qmlList(const QList<T>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T& value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

} // namespace velmora
