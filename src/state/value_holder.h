#pragma once
// One provider value (a record, a flag) for QML, with the same status as a
// list: loading, failed with its French sentence, empty.
#include "state/view_status.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

class ValueHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Values are made by screen states")
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY statusChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY statusChanged)
    Q_PROPERTY(bool retryable READ retryable CONSTANT)

public:
    using QObject::QObject;

    QVariant value() const { return value_; }
    bool loading() const { return status_.loading; }
    bool failed() const { return status_.failed; }
    QString errorText() const { return status_.errorText; }
    bool refreshing() const { return status_.refreshing; }
    // Whether retry() loads again (the screen loads it itself).
    bool retryable() const { return bool(retry_); }
    // Loaded, and no value (an absent record).
    bool empty() const { return status_.loaded && value_.isNull(); }

    void setValue(const QVariant& value);
    void setStatus(const ViewStatus& status);
    const ViewStatus& status() const { return status_; }
    // What "Réessayer" runs; set once, before QML reads the model.
    void setRetry(std::function<void()> retry) { retry_ = std::move(retry); }
    Q_INVOKABLE void retry()
    {
        if (retry_)
            retry_();
    }

signals:
    void valueChanged();
    void statusChanged();

private:
    QVariant value_;
    ViewStatus status_;
    std::function<void()> retry_;
};

// A holder of T; an optional shows as its value or as none.
template <class T>
class ValueHolderOf : public ValueHolder {
public:
    using ValueHolder::ValueHolder;

    // The value alone, the status as it was.
    void set(const T& value) { setValue(toVariant(value)); }
    // A plain provider's value: always loaded.
    void show(const T& value)
    {
        setValue(toVariant(value));
        ViewStatus loaded;
        loaded.loaded = true;
        setStatus(loaded);
    }
    // An asynchronous one: the value follows the latest data; a failure or a
    // reload keeps it.
    void show(const AsyncValue<T>& value)
    {
        if (value.hasData())
            setValue(toVariant(value.data()));
        setStatus(viewStatusOf(value));
    }

private:
    template <class U>
    static QVariant toVariant(const std::optional<U>& value)
    {
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    template <class U>
    static QVariant toVariant(const U& value)
    {
        return QVariant::fromValue(value);
    }
};

} // namespace velmora
