import QtQuick 2.15

// Asks before a capture with a selection is thrown away.
BorderImage {
    id: panel
    property bool showAgain: true
    signal accepted()
    signal rejected()

    width: 440
    height: 250
    opacity: 0.9
    source: "qrc:/component/image/component/close_window_background.png"
    border { left: 30; top: 30; right: 30; bottom: 30 }

    // Swallows the mouse over the panel.
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

    Text {
        id: question
        objectName: "closeQuestion"
        anchors { top: parent.top; left: parent.left; right: parent.right; topMargin: 50; leftMargin: 50; rightMargin: 50 }
        text: qsTranslate("SurfaceWindow", "Cancel screen capture? All changes whill be lost!") + core.emptyString
        font.family: "Arial"
        font.pixelSize: 17
        color: "#ffffff"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    Row {
        anchors { top: question.bottom; topMargin: 35; horizontalCenter: parent.horizontalCenter }
        width: 125
        spacing: 125 - 2 * 57
        DialogButton {
            objectName: "confirmYes"
            text: qsTranslate("SurfaceWindow", "Yes") + core.emptyString
            onClicked: panel.accepted()
        }
        DialogButton {
            objectName: "confirmNo"
            text: qsTranslate("SurfaceWindow", "No") + core.emptyString
            onClicked: panel.rejected()
        }
    }

    Item {
        objectName: "confirmCheckBox"
        anchors { bottom: parent.bottom; bottomMargin: 45; left: parent.left; leftMargin: 50 }
        width: 26 + hint.paintedWidth
        height: 16
        Image {
            source: panel.showAgain ? "qrc:/component/image/component/close_window_checkbox_uncheck.png"
                                    : "qrc:/component/image/component/close_window_checkbox_check.png"
        }
        Text {
            id: hint
            x: 26
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("SurfaceWindow", "Do not show this window") + core.emptyString
            font.family: "Arial"
            font.pixelSize: 14
            color: "#a0a0a0"
        }
        MouseArea { anchors.fill: parent; onClicked: panel.showAgain = !panel.showAgain }
    }
}
