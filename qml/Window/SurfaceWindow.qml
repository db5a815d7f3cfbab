import QtQuick 2.15
import ZeltoComponent 1.0
import "../Components"

// The capture scene: the frozen desktop, the painter area over it, the region selector with
// its size label and loupe, the annotation toolbar and the close confirmation.
Item {
    id: root

    property bool currentSubstrate: paintArea.currentSubstrate

    // The tips appear on one capture only, until Help asks for them again. A window prepared
    // ahead of time counts only once it is on screen.
    function offerTips() {
        if (settings.getValue("showCaptureTips") == 0)
            return
        captureTipsLoader.active = true
        settings.setValue("showCaptureTips", 0)
    }

    Connections {
        target: surface
        function onVisibleChanged(visible) {
            if (visible)
                root.offerTips()
        }
    }

    // The toolbar is made with the first selection, so a window waiting in the tray for the
    // next capture does not carry it.
    readonly property Item toolBar: toolBarLoader.item
    // Inside the toolbar "paintArea" names its own property.
    readonly property Item painterArea: paintArea
    property bool toolBarWanted: false

    function placeToolBar() {
        if (!toolBar || toolBar.moved)
            return
        var at = selector.toolBarPosition(
                    Qt.rect(selector.rubberRectLeft, selector.rubberRectTop,
                            selector.rubberRectRight - selector.rubberRectLeft,
                            selector.rubberRectBottom - selector.rubberRectTop),
                    Qt.size(toolBar.width, toolBar.height), Qt.size(root.width, root.height))
        toolBar.x = at.x
        toolBar.y = at.y
    }

    Image {
        id: backgroundImage
        anchors.fill: parent
        source: surface.backgroundSource
        cache: false
        smooth: false
        fillMode: Image.Stretch
    }

    ZPainterArea {
        id: paintArea
        objectName: "ZPainterArea"
        anchors.fill: parent
        z: 1
        selectRect: selector.rubberRect

        function releaseLimits() {
            surface.setEnableMask(false)
            selector.maxSelectWidth = -1
            selector.maxSelectHeight = -1
        }
        onCurrentModuleChanged: releaseLimits()
        onWidthChanged: releaseLimits()
        onHeightChanged: releaseLimits()
        onCurrentColorXChanged: {
            if (root.toolBar)
                root.toolBar.setColorLineX(value)
        }
    }

    SurfaceSelector {
        id: selector
        objectName: "SurfaceSelector"
        anchors.fill: parent
        z: 2

        onHeightChanged: {
            selector.checkProperties()
            surface.checkProperties()
        }
        onShowToolBarChanged: {
            if (showToolBar)
                root.toolBarWanted = true
        }
        onRubberRectChanged: root.placeToolBar()
        onGxChanged: loupe.update()
        onGyChanged: loupe.update()

        readonly property int selectionWidth: rubberRectRight - rubberRectLeft
        readonly property int selectionHeight: rubberRectBottom - rubberRectTop
        readonly property bool loupeOverflows: rubberRectRight + 10 + magnifierFrame.width > paintArea.width
                                              || rubberRectBottom + 10 + magnifierFrame.height > paintArea.height

        Rectangle {
            id: sizeBacking
            visible: sizeLabel.visible && sizeLabel.overflowsRight
            color: "black"
            radius: 2
            x: sizeLabel.x - 10
            y: sizeLabel.y - 5
            width: sizeLabel.paintedWidth + 20
            height: sizeLabel.paintedHeight + 10
        }

        Text {
            id: sizeLabel
            objectName: "sizeLabel"
            readonly property bool overflowsRight: selector.rubberRectRight + 10 + paintedWidth > paintArea.width
            text: selector.selectionWidth + "x" + selector.selectionHeight
            font.family: "Arial"
            font.pixelSize: 12
            color: "white"
            visible: selector.isPress && selector.selectionWidth > 0 && selector.selectionHeight > 0
            x: overflowsRight ? selector.rubberRectRight - paintedWidth - 20 : selector.rubberRectRight + 10
            readonly property int below: selector.rubberRectBottom - 20
            y: overflowsRight && magnifierFrame.visible && selector.loupeOverflows
               ? magnifierFrame.y - 20
               : (root.toolBar && root.toolBar.visible && below > root.toolBar.y
                  && below < root.toolBar.y + root.toolBar.height ? root.toolBar.y - 20 : below)
        }

        Image {
            id: magnifierFrame
            objectName: "magnifier"
            source: "qrc:/component/image/component/magnifier_background.png"
            visible: selector.firstDraw && settings.showMagnifier == true
            readonly property point place: selector.loupePosition(
                selector.rubberRectRight, selector.rubberRectBottom, selector.gx, selector.gy,
                width, height, paintArea.width, paintArea.height)
            x: place.x
            y: place.y

            MagnifierItem {
                id: loupe
                objectName: "MagnifierItem"
                x: 5
                y: 6
                width: 70
                height: 70
                background: surface.background
                gx: selector.gx
                gy: selector.gy
            }
        }
    }

    Loader {
        id: toolBarLoader
        active: root.toolBarWanted
        sourceComponent: Component {
            ToolBar {
                objectName: "toolBar"
                z: 20000
                visible: selector.showToolBar
                enableMove: true
                paintArea: root.painterArea
                toolTip: surfaceToolTip
                currentGraphModule: root.painterArea.currentModule
                currentItem: root.painterArea.currentItem
                currentSubstrate: root.currentSubstrate

                onHeightChanged: root.placeToolBar()
                onToolClick: paintArea.currentModule = check ? name : ""
                onClickAccept: surface.uploadScreen()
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
                onChangeWidthLineValueEnd: paintArea.pushLineWidthChange(value, oldValue)
                onChangeSubstrate: paintArea.currentSubstrate = value
            }
        }
        onLoaded: {
            // Placed, dragged and kept on screen within the whole scene.
            item.parent = root
            item.setColorLineX(paintArea.currentColorX)
            root.placeToolBar()
        }
    }

    ToolTip {
        id: surfaceToolTip
        objectName: "surfaceToolTip"
        z: 50004
        maxWidth: 210
    }

    // Made only for the capture that shows it.
    Loader {
        id: captureTipsLoader
        z: 40000
        active: false
        x: surface.primaryX + surface.primaryWidth / 2 - width / 2
        y: surface.primaryY + 40
        sourceComponent: Component {
            CaptureTips {
                objectName: "captureTips"
                onDismissed: visible = false
            }
        }
    }

    // While the question is open, the capture behind it takes no input.
    MouseArea {
        objectName: "closeConfirmationShield"
        z: 49999
        anchors.fill: parent
        visible: surface.visibleCloseWindow
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    CloseConfirmation {
        z: 50000
        visible: surface.visibleCloseWindow
        onVisibleChanged: {
            x = surface.primaryX + surface.primaryWidth / 2 - width / 2
            y = surface.primaryY + surface.primaryHeight / 2 - height / 2
            if (visible)
                forceActiveFocus()
        }
        onAccepted: surface.close()
        onRejected: surface.visibleCloseWindow = false
        onShowAgainChanged: settings.setValue("showCloseSurfaceWindow", showAgain ? 1 : 0)
    }

    Component.onCompleted: {
        paintArea.forceActiveFocus()
        paintArea.currentColorX = settings.colorColorLine
        paintArea.currentColor = core.getColorFromX(settings.colorColorLine)
        if (surface.visible)
            root.offerTips()
    }
}
