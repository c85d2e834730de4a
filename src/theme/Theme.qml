pragma Singleton
import QtQuick

// The palette of the application.
QtObject {
    readonly property color background: "#0B0F1A"
    readonly property color surface: "#0B0F1A"
    readonly property color raised: "#131829"
    readonly property color container: "#1B2237"
    readonly property color text: "#F5F3EC"
    readonly property color mutedText: "#8A93A6"
    readonly property color gold: "#E8B54A"
    readonly property color secondaryGold: "#B98F3B"
    readonly property color danger: "#E5484D"
    readonly property color focusRing: "#FFC247"
}
