#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Columns of a results grid whose tiles are at most 160 px wide with 16 px
// between columns: ceil(width / 176), kept within 1..1000. The grid lays out
// exactly this many columns, so callers can tell its first and last rows.
int tvGridColumnCount(double width);

// The same rule for QML.
class TvGrid : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int columnCount(double width) const { return tvGridColumnCount(width); }
};

} // namespace velmora
