import QtQuick
import QtQuick.Controls.Basic

// The body of a dialog or a sheet: taller than its room it scrolls (the focus
// kit brings the focused stop into view); a body that fits never scrolls.
// When a line comes after the opening (a path read late) or while the popup
// rises, the content outgrows the body a moment and the focused stop is
// scrolled into view meanwhile: that scroll is undone, or the body,
// unclipped, would stay drawn over what lies above it.
Flickable {
    id: scroll

    contentWidth: width
    interactive: contentHeight > height + 0.5
    clip: interactive
    boundsBehavior: Flickable.StopAtBounds
    onInteractiveChanged: if (!interactive) contentY = 0
    onContentYChanged: if (!interactive && contentY !== 0) contentY = 0
    // Grown taller (its content laid out late), it never shows room past its end.
    onHeightChanged: if (interactive && contentY > contentHeight - height) contentY = contentHeight - height
    ScrollBar.vertical: ScrollBar {
        policy: scroll.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }
}
