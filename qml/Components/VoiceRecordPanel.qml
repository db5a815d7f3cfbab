import QtQuick 2.15

// Record, pause and stop for the capture's spoken comment, with the time recorded. The
// recording itself is the controller's ("core.voice": recordState 0 idle, 1 recording,
// 2 paused; elapsed as m:ss).
Rectangle {
    id: panel
    objectName: "voicePanel"

    readonly property var voice: core ? core.voice : null
    readonly property int state: voice ? voice.recordState : 0

    width: 96
    height: 63
    radius: 4
    color: "#2a2e32"
    border.color: "#1b1e20"

    MouseArea {
        anchors.fill: parent
    }

    // Record when idle, pause while recording, resume when paused.
    Rectangle {
        id: recordButton
        objectName: "voiceRecordButton"
        x: 10
        y: 8
        width: 30
        height: 30
        radius: 15
        color: recordMouse.containsMouse ? "#3a3f44" : "transparent"
        border.color: "#5b6166"
        Rectangle {
            visible: panel.state !== 1
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: 7
            color: "#e0392b"
        }
        Row {
            visible: panel.state === 1
            anchors.centerIn: parent
            spacing: 4
            Rectangle { width: 4; height: 14; color: "#cfcece" }
            Rectangle { width: 4; height: 14; color: "#cfcece" }
        }
        MouseArea {
            id: recordMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                if (panel.state === 0)
                    core.recordAudio()
                else if (panel.state === 1)
                    core.pauseRecordAudio()
                else
                    core.uppauseRecordAudio()
            }
        }
    }

    Rectangle {
        id: stopButton
        objectName: "voiceStopButton"
        x: 52
        y: 8
        width: 30
        height: 30
        radius: 15
        enabled: panel.state !== 0
        opacity: enabled ? 1 : 0.4
        color: stopMouse.containsMouse && enabled ? "#3a3f44" : "transparent"
        border.color: "#5b6166"
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            color: "#cfcece"
        }
        MouseArea {
            id: stopMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: core.stopRecordAudio()
        }
    }

    Text {
        objectName: "voiceElapsed"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 42
        text: (panel.voice ? panel.voice.elapsed : "0:00") + (panel.state === 2 ? " ‖" : "")
        font.family: "Arial"
        font.pixelSize: 12
        color: panel.state === 1 ? "#ff6b5e" : "#cfcece"
    }
}
