import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// Home's own effects (the title's blur, its layers, the radial glows, the
// outlined ranks of "Top 10") drawn once, a few pixels wide and all but
// transparent, on the page shown before home: the graphics driver makes their
// programs then instead of in home's first frames, where each cost a frame of
// hundreds of milliseconds.
Item {
    width: 8
    height: 8
    opacity: 0.01 // drawn, not seen
    enabled: false
    Accessible.ignored: true

    Text {
        id: warmTitle
        text: "A"
        textFormat: Text.PlainText
        color: Theme.white
        font: Theme.bodyFont(31, 800)
    }
    ShaderEffectSource {
        id: warmSource
        width: 8
        height: 8
        sourceItem: warmTitle
        visible: false
    }
    ShaderEffect {
        width: 8
        height: 8
        property var source: warmSource
        property vector2d dirstep: Qt.vector2d(1 / width, 0)
        property color color: Theme.black
        fragmentShader: "qrc:/Velmora/shaders/title_shadow.frag.qsb"
        layer.enabled: true
    }
    // Clipped as the rows clip it, and to the warm-up's few pixels.
    Item {
        width: 8
        height: 8
        clip: true
        Text {
            text: "1"
            textFormat: Text.PlainText
            color: "transparent"
            style: Text.Outline
            styleColor: Theme.placeholderText
            font: Theme.bodyFont(132, 900)
        }
    }
    RadialGradient {
        width: 8
        height: 8
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.gold }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }
}
