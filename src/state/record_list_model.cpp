/*
 * Presents gadget records to views, deriving the roles from the record type's meta-object, so
 * data(), roleNames() and updateRow() must agree on one role numbering. setRows() edits the
 * current rows in place, first removing, then settling each position, and leaves changes within a
 * kept row to updateRow(). Status arrives separately through setStatus(), yet both paths can emit
 * statusChanged, since empty depends on the loaded flag and on the rows.
 */
#include "state/record_list_model.h"

#include <QMetaProperty>
#include <QSet>

namespace velmora {

namespace {
constexpr int firstPropertyRole = Qt::UserRole + 1;
}

RecordListModel::RecordListModel(const QMetaObject& record, QObject* parent)
    : QAbstractListModel(parent)
    , record_(record)
{ }

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QVariant& record = rows_.at(index.row()).record;
    if (role == RecordRole)
        return record;
    // Inherited properties get no role: with an offset of 1, role firstPropertyRole + 2 reads
    // property 3.
    const int property = role - firstPropertyRole + record_.propertyOffset();
    if (role < firstPropertyRole || property >= record_.propertyCount())
        return {};
    // Reads through a raw pointer, so the stored variant must hold the gadget type that record_
    // describes.
    return record_.property(property).readOnGadget(record.constData());
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names{{RecordRole, QByteArrayLiteral("record")}};
    for (int i = record_.propertyOffset(); i < record_.propertyCount(); ++i)
        names.insert(firstPropertyRole + i - record_.propertyOffset(), record_.property(i).name());
    return names;
}

QVariant RecordListModel::get(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row).record : QVariant();
}

int RecordListModel::indexOf(const QString& id) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).id == id)
            return i;
    }
    return -1;
}

void RecordListModel::setRows(QList<Row> next)
{
    const int before = count();
    QSet<QString> kept;
    for (const Row& row : next)
        kept.insert(row.id);

    // Removals first, a run of neighbours at a time.
    for (int end = int(rows_.size()) - 1; end >= 0; --end) {
        if (kept.contains(rows_.at(end).id))
            continue;
        // With rows A B C D and A D wanted, end stops at 2, first goes back to 1, and B and C
        // leave together.
        int first = end;
        while (first > 0 && !kept.contains(rows_.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, end);
        rows_.remove(first, end - first + 1);
        endRemoveRows();
        end = first;
    }

    // Then each position in turn: the row already there, one moved up from
    // further down, or a new one.
    for (int i = 0; i < next.size(); ++i) {
        // Rows before i already match next, so the search only looks further down. Ids must be
        // unique, as setRecords() makes them. Going from A B C to C A B takes one move, from 2 to
        // 0.
        if (i < rows_.size() && rows_.at(i).id == next.at(i).id) {
            updateRow(i, next.at(i).record);
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < rows_.size() && from < 0; ++j) {
            if (rows_.at(j).id == next.at(i).id)
                from = j;
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            rows_.move(from, i);
            endMoveRows();
            updateRow(i, next.at(i).record);
        } else {
            beginInsertRows({}, i, i);
            rows_.insert(i, std::move(next[i]));
            endInsertRows();
        }
    }

    if (count() != before) {
        emit countChanged();
        // Until the status says loaded, empty is false whatever the rows, so there is no change to
        // announce here.
        if (status_.loaded && (before == 0) != rows_.isEmpty())
            emit statusChanged(); // empty changed
    }
}

void RecordListModel::updateRow(int row, const QVariant& record)
{
    QVariant& current = rows_[row].record;
    QList<int> roles;
    for (int i = record_.propertyOffset(); i < record_.propertyCount(); ++i) {
        const QMetaProperty property = record_.property(i);
        if (property.readOnGadget(current.constData()) != property.readOnGadget(record.constData()))
            roles.append(firstPropertyRole + i - record_.propertyOffset());
    }
    if (roles.isEmpty())
        return;
    // Stored before the signal, because views answer dataChanged by reading data() again.
    current = record;
    roles.append(RecordRole);
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

void RecordListModel::setStatus(const ViewStatus& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

} // namespace velmora
