import QtQuick
import Velmora

// The page of "/splash": the logo growing into place, a thin moving bar and
// "Chargement...", with a short chime. The router alone leaves it.
Rectangle {
    id: page
    color: splash.backgroundColor

    SplashScreenState {
        id: splash
    }

    NumberAnimation {
        target: splash
        property: "entrance"
        from: 0
        to: 1
        duration: splash.entranceDuration
        running: true
    }

    Column {
        anchors.centerIn: parent

        Image {
            objectName: "splashLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            height: 240
            source: "image://bundled/icon/windows_velmora.png"
            sourceSize: Qt.size(480, 480)
            fillMode: Image.PreserveAspectFit
            smooth: true
            opacity: splash.logoOpacity
            scale: splash.logoScale
            Accessible.role: Accessible.Graphic
            Accessible.name: "Velmora"
        }
        Item { width: 1; height: 32 }
        AppProgressBar {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 3
            indeterminate: true
            color: splash.barColor
            trackColor: splash.barTrackColor
            opacity: splash.spinnerOpacity
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "splashText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: splash.loadingText
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: splash.textColor
        }
    }
}
