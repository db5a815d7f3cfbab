import QtQuick 2.15

// The line width slider: a wedge that fills up to the knob. The knob's travel covers 2 to
// 24; larger widths only arrive through setValue().
Item {
    id: slider

    property int minValue: 2
    property int maxValue: 26
    property int value: 2
    readonly property int step: Math.floor(105 / (maxValue - minValue))

    // Sent at the end of a click or a drag, with the value the gesture started from.
    signal valueChangeComplete(int value, int oldValue)

    width: 105
    height: 20

    function setValue(v) {
        value = v
        knob.x = (v - minValue) * step
    }

    function valueAt(knobX) {
        return Math.max(minValue, Math.floor(knobX / step + minValue))
    }

    Image {
        anchors.fill: parent
        source: !slider.enabled || slider.value <= 0
                ? "qrc:/component/image/component/slider_background.png"
                : "qrc:/component/image/component/slider_background_"
                  + Math.min(slider.value, 25) + ".png"
    }

    MouseArea {
        objectName: "sliderTrack"
        anchors.fill: parent
        onClicked: {
            var former = slider.value
            knob.x = Math.max(-2, Math.min(90, mouse.x - 9))
            slider.value = slider.valueAt(knob.x)
            slider.valueChangeComplete(slider.value, former)
        }
    }

    Image {
        id: knob
        objectName: "sliderKnob"
        y: 1
        width: 18
        height: 18
        source: slider.enabled ? "qrc:/component/image/component/slider_control.png"
                               : "qrc:/component/image/component/selected_color_disable.png"

        MouseArea {
            anchors.fill: parent
            property int pressValue
            cursorShape: Qt.PointingHandCursor
            drag.target: knob
            drag.axis: Drag.XAxis
            drag.minimumX: 0
            drag.maximumX: 90
            drag.threshold: 0
            onPressed: pressValue = slider.value
            onPositionChanged: {
                if (drag.active)
                    slider.value = slider.valueAt(knob.x)
            }
            onReleased: slider.valueChangeComplete(slider.value, pressValue)
        }
    }
}
