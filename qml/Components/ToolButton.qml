import QtQuick 2.15

// One tool of the toolbar's strip: its icon in the normal, hover or checked state, and a
// tooltip after a moment of hovering.
Item {
    id: button

    property string name
    property string icon
    property bool check: false
    readonly property bool enter: mouse.containsMouse
    property string toolTipText
    property string subToolTipText
    property var toolTip: null
    property bool enable: true
    property int toolInterval: 1000

    signal click(string name, bool check)

    width: 57
    height: 44

    function hideToolTip() {
        hoverTimer.stop()
        if (toolTip)
            toolTip.visible = false
    }

    Image {
        anchors.fill: parent
        visible: button.check || button.enter
        source: button.check ? "qrc:/component/image/component/tool_background.png"
                             : "qrc:/component/image/component/tool_item_background.png"
    }

    Image {
        anchors.centerIn: parent
        opacity: button.enable ? 1 : 0.5
        source: "qrc:/component/image/component/tool_" + button.icon
                + (button.check ? "_checked" : (button.enter ? "_hover" : "")) + ".png"
    }

    Timer {
        id: hoverTimer
        interval: button.toolInterval
        onTriggered: {
            if (button.toolTipText === "" || !button.toolTip)
                return
            button.toolTip.text = button.toolTipText
            button.toolTip.subText = button.subToolTipText
            button.toolTip.mouseItem = button
            button.toolTip.mouseX = mouse.mouseX
            button.toolTip.mouseY = mouse.mouseY
            button.toolTip.showTip()
        }
    }

    MouseArea {
        id: mouse
        objectName: "toolButtonMouse"
        anchors.fill: parent
        hoverEnabled: true
        onEntered: hoverTimer.restart()
        onExited: button.hideToolTip()
        onClicked: {
            if (!button.enable)
                return
            button.hideToolTip()
            button.click(button.name, !button.check)
        }
    }
}
