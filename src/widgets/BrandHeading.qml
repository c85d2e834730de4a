import QtQuick
import Velmora

// A heading in the brand's display style: Fraunces italic 500 at `size`
// (22 px unless given), in the text colour unless `color` is passed (a danger
// heading passes Theme.danger).
Text {
    property real size: 22

    font: Theme.brandDisplayStyle(size)
    color: Theme.text
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
