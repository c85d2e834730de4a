/*
 * Judges a sheet by its geometry and by the pixels of one grab of the window, and answers with a
 * sentence for the first fault met. The checks go from the sheet to its parts: shown, risen to the
 * lower edge, surface painted, then each part in list order. Later checks reuse the rectangle and
 * the image taken by earlier ones. Scene coordinates serve as pixel coordinates of the grab, and
 * the two agree at a device pixel ratio of 1.
 */
#include "sheet_look.h"

#include "qml_view.h"
#include "theme/app_theme.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <cmath>

namespace velmora::test {

namespace {

// Rounds outwards to whole pixels: an item from y 10.4 to 30.6 gives top 10 and bottom() 30.
QRect sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// opacity() is an item's own value, so a child at 1 inside a parent at 0 is found hidden only by
// walking up.
bool isShown(const QQuickItem* item)
{
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0.01)
            return false;
    return true;
}

} // namespace

QQuickItem* textItem(const QmlView& view, const QString& text)
{
    for (QQuickItem* item : allItems(const_cast<QmlView&>(view).window()->contentItem()))
        if (item->inherits("QQuickText") && item->property("text").toString() == text && isShown(item))
            return item;
    return nullptr;
}

static QString faultOf(QmlView& view, const QString& sheet, const QList<QQuickItem*>& parts)
{
    QQuickItem* item = view.find(sheet);
    if (!item || !item->isVisible())
        return QStringLiteral("the sheet is not open");
    QObject* popup = view.popup(sheet);
    const int windowHeight = view.window()->height();
    // Risen: its lower edge on the window's, its transition over.
    [[maybe_unused]] const bool risen = QTest::qWaitFor([&] {
        const QRect r = sceneRect(item);
        // bottom() is the last row inside: a sheet from 300 to 720 has 719, and 719 + 1 - 720 is
        // 0.
        return std::abs(r.bottom() + 1 - windowHeight) <= 1 && (!popup || popup->property("opened").toBool());
    });
    view.settle(100);
    const QRect sheetRect = sceneRect(item);
    // The wait's outcome is dropped; a sheet that never rose is measured again here and reported
    // with its position.
    if (std::abs(sheetRect.bottom() + 1 - windowHeight) > 1 || sheetRect.top() < 0)
        return QStringLiteral("the sheet stands at %1..%2 in a window %3 high")
            .arg(sheetRect.top())
            .arg(sheetRect.bottom() + 1)
            .arg(windowHeight);
    const QImage shot = view.window()->grabWindow();
    const QRect shownRect = sheetRect & shot.rect();
    const int surface = pixelsNear(shot, shownRect, QColor::fromRgb(palette::container), 12);
    // A third is enough, as the parts cover some of it: 1280 by 420 pixels need 179200 near the
    // container colour.
    if (shownRect.isEmpty() || surface < shownRect.width() * shownRect.height() / 3)
        return QStringLiteral("the sheet's surface covers %1 of its %2 pixels")
            .arg(surface)
            .arg(shownRect.width() * shownRect.height());
    for (QQuickItem* part : parts) {
        if (!part)
            return QStringLiteral("a part is missing");
        const QString name =
            part->objectName().isEmpty() ? part->property("text").toString() : part->objectName();
        if (!isShown(part))
            return QStringLiteral("%1 is hidden").arg(name);
        // Below the handle, inside the surface.
        const QRect r = sceneRect(part);
        if (r.top() < sheetRect.top() + 12 || r.bottom() > sheetRect.bottom() + 1 ||
            r.left() < sheetRect.left() - 1 || r.right() > sheetRect.right() + 1)
            return QStringLiteral("%1 lies at %2,%3 %4x%5, off the sheet at %6,%7 %8x%9")
                .arg(name)
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(sheetRect.x())
                .arg(sheetRect.y())
                .arg(sheetRect.width())
                .arg(sheetRect.height());
        // Drawn: its ink stands out from the surface around it.
        const QRect area = r & shot.rect();
        const int ground = pixelsNear(shot, area, QColor::fromRgb(palette::container), 24);
        // One pixel beyond the tolerance counts as ink.
        if (area.isEmpty() || ground == area.width() * area.height())
            return QStringLiteral("%1 shows nothing").arg(name);
    }
    return {};
}

std::string sheetLookFault(QmlView& view, const QString& sheet, const QList<QQuickItem*>& parts)
{
    return faultOf(view, sheet, parts).toStdString();
}

} // namespace velmora::test
