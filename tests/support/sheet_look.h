#pragma once
// A bottom sheet read from the window's pixels: risen whole to the window's
// lower edge, its surface painted, and the parts a person reads first (its
// heading, its first row) drawn on that surface, below its top edge.
#include <QList>
#include <QString>

#include <string>

class QQuickItem;

namespace velmora::test {

class QmlView;

// The first visible Text item showing exactly this text, or null.
QQuickItem* textItem(const QmlView& view, const QString& text);

// What is wrong with the open sheet named `sheet` and its `parts` as the
// window shows them now ("" when the sheet shows whole). Waits for the
// sheet's transition to end first.
std::string sheetLookFault(QmlView& view, const QString& sheet, const QList<QQuickItem*>& parts);

} // namespace velmora::test
