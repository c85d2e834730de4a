import QtQuick
import Velmora

// The application's text button in three variants: filled (gold), outlined
// and text. With the keyboard focus it turns gold (or white for the filled
// one); hover and press only draw an overlay. A view may pass its own colours
// (foregroundColor, backgroundColor, borderColor) to override the look.
// `busy` shows a spinner in place of the label; `iconBusy` one in place of
// the icon, the label kept readable.
AppButtonBase {
    id: control

    enum Variant { Filled, Outlined, Text }
    property int variant: AppButton.Filled
    // A Material Icons ligature shown before the text, or none.
    property string iconName
    property bool iconBusy: false

    readonly property var look: Theme.buttonLook(
        variant === AppButton.Filled ? Theme.FilledButton
            : variant === AppButton.Outlined ? Theme.OutlinedButton : Theme.TextButton,
        focusMark)
    property color foregroundColor: look.foreground
    property color backgroundColor: look.background
    property color borderColor: look.border
    property real borderWidth: look.borderWidth
    // The icon's own colour where it differs from the text's (a gold heart).
    property color iconColor: foregroundColor

    readonly property bool filled: variant === AppButton.Filled
    readonly property real radius: filled ? Theme.filledButtonRadius : Theme.buttonRadius

    font: filled ? Theme.bodyFont(14, 700) : Theme.labelLarge
    leftPadding: filled ? Theme.filledButtonPaddingH : (variant === AppButton.Outlined ? 24 : 12)
    rightPadding: leftPadding
    topPadding: filled ? Theme.filledButtonPaddingV : 10
    bottomPadding: topPadding
    spacing: 8
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        id: content
        readonly property real iconSpace: control.iconName !== "" ? 18 + control.spacing : 0
        implicitWidth: iconSpace + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, control.iconName !== "" ? 18 : 0)
        Row {
            anchors.centerIn: parent
            spacing: control.spacing
            visible: !control.busy
            AppIcon {
                visible: control.iconName !== "" && !control.iconBusy
                objectName: "buttonIcon"
                name: control.iconName
                size: 18
                color: control.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            AppBusyIndicator {
                objectName: "buttonIconBusy"
                visible: control.iconName !== "" && control.iconBusy
                running: visible
                width: 18
                height: 18
                strokeWidth: 2
                color: control.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                objectName: "buttonLabel"
                text: control.text
                font: control.font
                color: control.foregroundColor
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, content.width - content.iconSpace)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        // Working: an 18 px spinner in the label's colour takes the label's
        // place (on a filled button, dark on the gold).
        AppBusyIndicator {
            objectName: "buttonBusy"
            anchors.centerIn: parent
            width: 18
            height: 18
            strokeWidth: 2
            color: control.foregroundColor
            visible: control.busy
            running: visible
        }
    }

    background: Rectangle {
        objectName: "buttonBackground"
        implicitWidth: 64
        implicitHeight: 40
        radius: control.radius
        color: control.backgroundColor
        border.width: control.borderWidth
        border.color: control.borderColor

        // Hover and press: white 12 % over the filled button, the text
        // colour's faint overlay over the others.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Theme.filledButtonOverlay : control.foregroundColor
            opacity: control.filled ? 1 : (control.pressed ? 0.10 : 0.08)
            visible: control.enabled && (control.hovered || control.pressed)
        }
    }
}
