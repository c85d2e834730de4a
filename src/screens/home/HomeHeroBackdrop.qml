import QtQuick
import Velmora

// The hero's picture. The one shown stays until the next one is decoded, and
// only then do the two cross-fade, so moving along a row never shows black
// between titles. A title without a picture, or whose picture fails, fades the
// shown one out.
Item {
    id: backdrop
    property string source
    // The front picture is drawn in full (not fading in or out).
    readonly property bool showingImage: front.showingImage && front.opacity === 1
    readonly property int fadeDuration: 220

    // 0: the first picture is in front, 1: the second.
    property int frontIndex: 0
    readonly property NetworkImage front: frontIndex === 0 ? first : second
    readonly property NetworkImage spare: frontIndex === 0 ? second : first

    function settle() {
        if (backdrop.source === "") {
            fadeOut()
            return
        }
        if (String(front.source) === backdrop.source) {
            if (front.status === Image.Error)
                fadeOut()
            else if (front.opacity < 1 && !fadeIn.running)
                showFront()
            return
        }
        // A fade still running ends at once: the spare is about to be reused.
        if (fadeIn.running)
            fadeIn.complete()
        if (String(spare.source) !== backdrop.source)
            spare.source = backdrop.source
        if (spare.showingImage)
            crossFade()
        else if (spare.status === Image.Error)
            fadeOut()
    }
    function crossFade() {
        fadeOutAnimation.stop()
        spare.opacity = 0
        spare.z = 1
        front.z = 0
        frontIndex = 1 - frontIndex
        fadeIn.target = front
        fadeIn.start()
    }
    function showFront() {
        fadeOutAnimation.stop()
        fadeIn.target = front
        fadeIn.start()
    }
    function fadeOut() {
        if (fadeIn.running)
            fadeIn.complete()
        spare.opacity = 0
        if (front.opacity > 0 && !fadeOutAnimation.running) {
            fadeOutAnimation.target = front
            fadeOutAnimation.start()
        }
    }

    onSourceChanged: settle()

    NetworkImage {
        id: first
        anchors.fill: parent
        opacity: 0
        visible: showingImage && opacity > 0
        onStatusChanged: backdrop.settle()
    }
    NetworkImage {
        id: second
        anchors.fill: parent
        opacity: 0
        visible: showingImage && opacity > 0
        onStatusChanged: backdrop.settle()
    }

    NumberAnimation {
        id: fadeIn
        property: "opacity"
        to: 1
        duration: backdrop.fadeDuration
        easing.type: Easing.InOutQuad
        // The picture under it is no longer needed once this one is opaque.
        onRunningChanged: if (!running && target === backdrop.front) backdrop.spare.opacity = 0
    }
    NumberAnimation {
        id: fadeOutAnimation
        property: "opacity"
        to: 0
        duration: backdrop.fadeDuration
        easing.type: Easing.InOutQuad
    }
}
