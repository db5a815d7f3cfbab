import QtQuick 2.15
import ZeltoComponent 1.0

// One display's selector window: its frozen shot and a region selector whose pointer and
// selection the window mirrors to the other displays.
Item {
    id: root

    Image {
        anchors.fill: parent
        source: surface.backgroundSource
        cache: false
        smooth: false
    }

    SurfaceSelector {
        id: selector
        objectName: "SurfaceSelector"
        anchors.fill: parent
        z: 2
        screenIndex: surface.indexScreen

        onGxChanged: surface.changeSelectorPos(gx, gy)
        onGyChanged: surface.changeSelectorPos(gx, gy)
        onGRectChanged: surface.changeSelectorRect(gRect)
        onSelectComplete: {
            console.debug("onSelectComplete")
            surface.selectComplete()
        }

        readonly property bool hasWidth: rubberRectRight - rubberRectLeft > 0
        readonly property bool hasHeight: rubberRectBottom - rubberRectTop > 0

        Text {
            objectName: "sizeLabel"
            x: selector.rubberRectRight + 15
            y: selector.rubberRectBottom - 25
            text: (selector.gRubberRectRight - selector.gRubberRectLeft) + "x"
                  + (selector.gRubberRectBottom - selector.gRubberRectTop)
            font.family: "Arial"
            font.pixelSize: 12
            color: "white"
            visible: selector.isPress && selector.hasWidth && selector.hasHeight
        }

        Image {
            objectName: "magnifier"
            source: "qrc:/component/image/component/magnifier_background.png"
            x: selector.hasWidth ? selector.rubberRectRight + 15 : selector.gx + 15
            y: selector.hasHeight ? selector.rubberRectBottom + 15 : selector.gy + 15
            visible: selector.firstDraw && settings.showMagnifier == true && selector.isShowMagnified

            MagnifierItem {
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
}
