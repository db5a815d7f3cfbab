import QtQuick 2.15
import ZeltoComponent 1.0
import "../Components"

// The panorama editing window: the picture in a dark frame with scroll bars and a zoom
// control, the painter area over it and the toolbar under it. It lays out and binds; the
// window ("surface") does the work.
Rectangle {
    id: root
    color: "#00ffffff"

    // The picture's size at 100 %, in scene units.
    property real shownWidth: 0
    property real shownHeight: 0
    property int zoom: 100
    property bool currentSubstrate: paintArea.currentSubstrate

    width: Math.min(Math.max(shownWidth + 100, 900), window.maxWidth)
    height: Math.min(shownHeight + 202, window.maxHeight)

    function setZoom(value) {
        zoom = Math.max(25, Math.min(150, value))
        zoomSlider.setValue(zoom)
        picture.width = shownWidth / 100 * zoom
        picture.height = picture.width / (shownWidth / shownHeight)
        view.contentX = -(view.width / 2 - picture.width / 2)
        view.contentY = -(view.height / 2 - picture.height / 2)
    }

    function takePictureSize() {
        shownWidth = pictureImage.sourceSize.width / window.currentPixmapAcpectRatio
        shownHeight = pictureImage.sourceSize.height / window.currentPixmapAcpectRatio
        setZoom(100)
    }

    // Dragging the window by its frame.
    MouseArea {
        anchors.fill: parent
        property point pressedAt
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: window.move(window.x - (pressedAt.x - mouse.x),
                                       window.y - (pressedAt.y - mouse.y))
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: 30
        radius: 5
        color: "#2e353b"
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#2e353b" }
            GradientStop { position: Math.max(0, 1 - 180 / Math.max(frame.height, 180)); color: "#2e353b" }
            GradientStop { position: 1.0; color: "#1c2227" }
        }

        Item {
            id: pictureArea
            anchors.fill: parent
            anchors.leftMargin: 7
            anchors.rightMargin: 7
            anchors.topMargin: 7
            anchors.bottomMargin: 135
            clip: true

            Flickable {
                id: view
                objectName: "pictureView"
                anchors.fill: parent
                interactive: false
                contentWidth: picture.width
                contentHeight: picture.height

                Item {
                    id: picture
                    width: root.shownWidth
                    height: root.shownHeight

                    Image {
                        id: pictureImage
                        anchors.fill: parent
                        asynchronous: false
                        cache: false
                        smooth: true
                        source: surface.backgroundSource
                        onStatusChanged: if (status === Image.Ready) root.takePictureSize()
                    }

                    ZPainterArea {
                        id: paintArea
                        objectName: "paintArea"
                        anchors.fill: parent
                        z: 1
                        onCurrentColorXChanged: toolBar.setColorLineX(value)
                    }

                    WheelArea {
                        anchors.fill: parent
                        onVerticalWheel: {
                            view.contentY = Math.max(0, Math.min(view.contentHeight - view.height,
                                                                 view.contentY - delta / 4))
                        }
                    }
                }
            }

            // Scroll bars, shown only while the picture is larger than the view.
            Rectangle {
                objectName: "verticalScrollBar"
                visible: view.contentHeight > view.height
                x: parent.width - width - 5
                y: 40 + (parent.height - 50 - height) * (view.contentY / Math.max(1, view.contentHeight - view.height))
                width: 12
                height: Math.max(30, (parent.height - 50) * view.height / Math.max(1, view.contentHeight))
                radius: 6
                color: "#80ffffff"
                MouseArea {
                    anchors.fill: parent
                    drag.target: parent
                    drag.axis: Drag.YAxis
                    drag.minimumY: 40
                    drag.maximumY: pictureArea.height - 10 - parent.height
                    onPositionChanged: view.contentY = (parent.y - 40) / Math.max(1, drag.maximumY - 40)
                                                       * (view.contentHeight - view.height)
                }
            }
            Rectangle {
                objectName: "horizontalScrollBar"
                visible: view.contentWidth > view.width
                y: parent.height - height - 10
                x: 5 + (parent.width - 10 - width) * (view.contentX / Math.max(1, view.contentWidth - view.width))
                height: 12
                width: Math.max(30, (parent.width - 10) * view.width / Math.max(1, view.contentWidth))
                radius: 6
                color: "#80ffffff"
                MouseArea {
                    anchors.fill: parent
                    drag.target: parent
                    drag.axis: Drag.XAxis
                    drag.minimumX: 5
                    drag.maximumX: pictureArea.width - 5 - parent.width
                    onPositionChanged: view.contentX = (parent.x - 5) / Math.max(1, drag.maximumX - 5)
                                                       * (view.contentWidth - view.width)
                }
            }
        }

        // The zoom control, for pictures wider than the screen.
        Row {
            id: zoomControls
            objectName: "zoomControls"
            visible: root.shownWidth > window.maxWidth
            spacing: 8
            anchors.horizontalCenter: parent.horizontalCenter
            y: pictureArea.y + pictureArea.height + 80
            Rectangle {
                width: 22; height: 22; radius: 4
                color: minusMouse.pressed ? "#1c2227" : minusMouse.containsMouse ? "#363d43" : "transparent"
                Text { anchors.centerIn: parent; text: "\u2212"; color: "#cccccc"; font.pixelSize: 16 }
                MouseArea { id: minusMouse; anchors.fill: parent; hoverEnabled: true
                            onClicked: root.setZoom(root.zoom - 10) }
            }
            ZoomSlider {
                id: zoomSlider
                anchors.verticalCenter: parent.verticalCenter
                onValueChanged: if (value !== root.zoom) root.setZoom(value)
            }
            Rectangle {
                width: 22; height: 22; radius: 4
                color: plusMouse.pressed ? "#1c2227" : plusMouse.containsMouse ? "#363d43" : "transparent"
                Text { anchors.centerIn: parent; text: "+"; color: "#cccccc"; font.pixelSize: 16 }
                MouseArea { id: plusMouse; anchors.fill: parent; hoverEnabled: true
                            onClicked: root.setZoom(root.zoom + 10) }
            }
        }

        ToolBar {
            id: toolBar
            objectName: "toolBar"
            z: 20000
            x: pictureArea.x + pictureArea.width / 2 - width / 2
            y: pictureArea.y + pictureArea.height + 10
            enableMove: false
            shortTool: true
            paintArea: paintArea
            toolTip: surfaceToolTip
            currentGraphModule: paintArea.currentModule
            currentItem: paintArea.currentItem
            currentSubstrate: root.currentSubstrate

            onToolClick: paintArea.currentModule = check ? name : ""
            onClickAccept: {
                root.setZoom(100)
                surface.uploadScreen()
            }
            onChangeColorLineX: {
                paintArea.currentColor = core.getColorFromX(arg)
                paintArea.currentColorX = arg
            }
            onChangeColorLineXEnd: {
                paintArea.currentColor = core.getColorFromX(value)
                paintArea.currentColorX = value
                settings.colorColorLine = value
                paintArea.pushColorChange(value, oldValue)
            }
            onChangeWidthLineValue: paintArea.currentLineWidth = value
            onChangeWidthLineValueEnd: {
                settings.widthColorLine = value
                paintArea.pushLineWidthChange(value, oldValue)
            }
            onChangeSubstrate: paintArea.currentSubstrate = value
        }
    }

    // Closes the window.
    Rectangle {
        objectName: "closeButton"
        z: 20000
        width: 30
        height: 30
        radius: 4
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 33
        anchors.rightMargin: 33
        color: closeMouse.containsMouse ? "#363d43" : "#2e353b"
        Text { anchors.centerIn: parent; text: "\u00d7"; color: "#cccccc"; font.pixelSize: 20 }
        MouseArea { id: closeMouse; anchors.fill: parent; hoverEnabled: true
                    onClicked: window.close() }
    }

    ToolTip {
        id: surfaceToolTip
        objectName: "surfaceToolTip"
        z: 50004
        maxWidth: 210
        centerItem: true
        visible: false
    }

    Component.onCompleted: {
        paintArea.forceActiveFocus()
        paintArea.currentColorX = settings.colorColorLine
        paintArea.currentColor = core.getColorFromX(settings.colorColorLine)
        toolBar.setColorLineX(settings.colorColorLine)
    }
}
