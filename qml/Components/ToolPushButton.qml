import QtQuick 2.15

// A large icon button with its caption, for the main windows: a soft highlight while
// hovered and a tooltip after a moment.
Item {
    id: button

    property url image
    property string text
    property string toolText
    property var toolTip: null

    signal click()

    width: 100
    height: 60

    Rectangle {
        anchors.fill: parent
        visible: mouse.containsMouse && !mouse.pressed
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#00caccd3" }
            GradientStop { position: 0.25; color: "#70caccd3" }
            GradientStop { position: 0.5; color: "#ffcaccd3" }
            GradientStop { position: 0.75; color: "#70caccd3" }
            GradientStop { position: 1; color: "#00caccd3" }
        }
    }

    Image {
        id: icon
        anchors.horizontalCenter: parent.horizontalCenter
        width: 35
        height: 35
        source: button.image
    }

    Text {
        anchors.top: icon.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.text
        font.family: settings.getValue("mainFontFamily")
        font.pixelSize: 13
        font.letterSpacing: 0.9
        color: settings.getValue("mainFontColor") || "#ffffff"
        style: Text.Raised
        styleColor: "white"
    }

    Timer {
        id: hoverTimer
        interval: 1000
        onTriggered: {
            if (!button.toolTip || button.toolText === "")
                return
            button.toolTip.text = button.toolText
            button.toolTip.subText = ""
            button.toolTip.mouseItem = button
            button.toolTip.mouseX = mouse.mouseX
            button.toolTip.mouseY = mouse.mouseY
            button.toolTip.showTip()
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onEntered: hoverTimer.restart()
        onExited: {
            hoverTimer.stop()
            if (button.toolTip)
                button.toolTip.visible = false
        }
        onPressed: {
            hoverTimer.stop()
            if (button.toolTip)
                button.toolTip.visible = false
        }
        onReleased: {
            if (containsMouse)
                button.click()
        }
    }
}
