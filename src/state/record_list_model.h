#pragma once
// The list model QML views read a provider's records through. Rows are kept in
// step by id with inserts, removes, moves and dataChanged, never a reset, so
// the focused delegate and the scroll position survive a refresh.
#include "state/view_status.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace velmora {

// Roles: "record" (the whole record) and one per Q_PROPERTY of the record's
// gadget, by the property's name.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by screen states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY statusChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY statusChanged)
    Q_PROPERTY(bool retryable READ retryable CONSTANT)

public:
    static constexpr int RecordRole = Qt::UserRole;

    struct Row {
        QString id;
        QVariant record;
    };

    explicit RecordListModel(const QMetaObject& record, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    bool loading() const { return status_.loading; }
    bool failed() const { return status_.failed; }
    QString errorText() const { return status_.errorText; }
    bool refreshing() const { return status_.refreshing; }
    // Whether retry() loads again (the screen loads it itself).
    bool retryable() const { return bool(retry_); }
    // Loaded, and nothing in it.
    bool empty() const { return status_.loaded && rows_.isEmpty(); }

    Q_INVOKABLE QVariant get(int row) const;
    Q_INVOKABLE int indexOf(const QString& id) const;
    const QVariant& recordAt(int row) const { return rows_.at(row).record; }

    // Brings the rows to `next` by id; the same rows again change nothing.
    void setRows(QList<Row> next);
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
    void countChanged();
    void statusChanged();

private:
    void updateRow(int row, const QVariant& record);

    const QMetaObject& record_;
    QList<Row> rows_;
    ViewStatus status_;
    std::function<void()> retry_;
};

// A list model of T (a Q_GADGET record) with T's id.
template <class T>
class ListModelOf : public RecordListModel {
public:
    using IdOf = std::function<QString(const T&)>;

    explicit ListModelOf(IdOf idOf, QObject* parent = nullptr)
        : RecordListModel(T::staticMetaObject, parent)
        , idOf_(std::move(idOf))
    { }

    T at(int row) const { return recordAt(row).template value<T>(); }
    QList<T> records() const
    {
        QList<T> all;
        all.reserve(count());
        for (int row = 0; row < count(); ++row)
            all.append(at(row));
        return all;
    }

    void setRecords(const QList<T>& records)
    {
        // A repeated id gets its rank appended, so every row keeps a key of its own.
        QHash<QString, int> seen;
        QList<Row> rows;
        rows.reserve(records.size());
        for (const T& record : records) {
            QString id = idOf_(record);
            if (const int n = seen[id]++; n > 0)
                id += QLatin1Char('\x1f') + QString::number(n);
            rows.append({std::move(id), QVariant::fromValue(record)});
        }
        setRows(std::move(rows));
    }

    // The rows follow the latest data; a failure or a reload keeps them.
    void show(const AsyncValue<QList<T>>& value)
    {
        if (value.hasData())
            setRecords(value.data());
        setStatus(viewStatusOf(value));
    }

private:
    IdOf idOf_;
};

} // namespace velmora
