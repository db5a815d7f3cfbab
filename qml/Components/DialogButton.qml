import QtQuick 2.15

// A small flat button for the dark panels of the capture scene.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()

    width: 57
    height: 38
    radius: 4
    color: mouse.pressed ? "#5a5f68" : (mouse.containsMouse ? "#4a4f57" : "#3b3f46")
    border.color: "#6d727b"

    Text {
        id: label
        anchors.centerIn: parent
        font.family: "Arial"
        font.pixelSize: 15
        color: "#ffffff"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
