import QtQuick 2.15

// The card of essential keys a new user sees on the first capture. It takes no input
// except its close button, so selecting right through it works.
Rectangle {
    id: card

    signal dismissed()

    readonly property var rows: [
        [qsTr("Drag"), qsTr("select an area, then drag outside it to resize")],
        ["L  A  P  H  T", qsTr("line, arrow, pen, marker, text")],
        ["R  E  N  B  K", qsTr("rectangle, ellipse, counter, blur, blackout")],
        [qsTr("Space"), qsTr("move and transform")],
        ["Ctrl+Z  /  Ctrl+Shift+Z", qsTr("undo / redo")],
        ["Ctrl+C", qsTr("copy the capture")],
        ["Ctrl+S", qsTr("save it to a file")],
        [qsTr("Ctrl+Enter, right click"), qsTr("publish and copy the link")],
        [qsTr("Esc"), qsTr("cancel")]
    ]

    width: 470
    height: content.height + 36
    radius: 6
    color: "#f02a2e32"
    border.color: "#1b1e20"

    Column {
        id: content
        x: 20
        y: 16
        width: parent.width - 40
        spacing: 6

        Text {
            text: qsTr("Quick keys")
            color: "#ffffff"
            font.family: "Arial"
            font.pixelSize: 15
            font.bold: true
        }

        Repeater {
            model: card.rows
            Row {
                spacing: 12
                Text {
                    width: 165
                    text: modelData[0]
                    color: "#3daee9"
                    font.family: "Arial"
                    font.pixelSize: 12
                    font.bold: true
                }
                Text {
                    width: content.width - 177
                    text: modelData[1]
                    color: "#d8d9df"
                    font.family: "Arial"
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
            }
        }

        Text {
            width: content.width
            topPadding: 4
            text: qsTr("The toolbar beside the selection offers the same with the mouse. "
                       + "These tips are under Help in the tray menu.")
            color: "#a4a6b0"
            font.family: "Arial"
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }

    Rectangle {
        objectName: "captureTipsClose"
        width: 22
        height: 22
        radius: 11
        x: parent.width - width - 8
        y: 8
        color: closeMouse.containsMouse ? "#4a5056" : "transparent"
        Text {
            anchors.centerIn: parent
            text: "×"
            color: "#d8d9df"
            font.pixelSize: 16
        }
        MouseArea {
            id: closeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.dismissed()
        }
    }
}
