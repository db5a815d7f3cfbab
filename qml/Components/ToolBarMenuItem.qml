import QtQuick 2.15

// One line of the accept menu: an optional icon, the text and the key that does the same.
Item {
    id: item

    property string text
    property string shortcut
    property string icon

    signal click()

    width: parent ? parent.width : 280
    height: 30

    Rectangle {
        anchors.fill: parent
        color: "#80444647"
        visible: mouse.containsMouse
    }

    Image {
        id: iconImage
        x: 20
        width: 19
        height: 19
        anchors.verticalCenter: parent.verticalCenter
        visible: item.icon !== ""
        source: item.icon !== "" ? "qrc:/component/image/component/" + item.icon : ""
    }

    Text {
        x: iconImage.visible ? iconImage.x + iconImage.width + 10 : 20
        anchors.verticalCenter: parent.verticalCenter
        text: item.text
        font.family: "Arial"
        font.pixelSize: 12
        color: "#ccc9d1"
    }

    Text {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: item.shortcut
        font.family: "Arial"
        font.pixelSize: 12
        color: "#858188"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onReleased: {
            if (containsMouse)
                item.click()
        }
    }
}
