import QtQuick 2.15

// The zoom control of the picture editor: 25 to 150 per cent from outside, with the value
// shown above the knob.
Item {
    id: slider

    property int minValue: 25
    property int maxValue: 163
    property int value: 25
    readonly property real step: 155 / (maxValue - minValue)

    width: 155
    height: 15

    function setValue(v) {
        v = Math.max(25, Math.min(150, v))
        value = v
        knob.x = (v - minValue) * step
    }

    Image {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        source: "qrc:/component/image/component/zoom_slider.png"
    }

    Image {
        id: knob
        objectName: "zoomKnob"
        anchors.verticalCenter: parent.verticalCenter
        width: 15
        height: 15
        source: "qrc:/component/image/component/slider_control.png"

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 10
            text: slider.value + "%"
            font.pixelSize: 12
            color: "#999999"
        }

        MouseArea {
            anchors.fill: parent
            drag.target: knob
            drag.axis: Drag.XAxis
            drag.minimumX: 0
            drag.maximumX: 140
            drag.threshold: 0
            onPositionChanged: {
                if (drag.active)
                    slider.value = Math.max(slider.minValue, Math.min(slider.maxValue,
                                            Math.floor(knob.x / slider.step + slider.minValue)))
            }
        }
    }
}
