import QtQuick
import Velmora

// The application view: everything the user sees lives inside it.
Rectangle {
    id: root
    color: Theme.background
    focus: true
}
