import QtQuick 2.15

// The hint bubble of the toolbar's buttons: a bold title and an optional grey line below,
// with its tail pointing at the pointer (or at an item).
Item {
    id: tip

    property string text
    property string subText
    property int maxWidth: 170
    property Item mouseItem
    property real mouseX
    property real mouseY
    property bool centerItem: false
    property bool calcPos: true
    property bool tailRight: false

    signal click()

    readonly property string fontFamily: settings.getValue("mainFontFamily")

    z: 10000
    visible: false
    width: Math.max(title.implicitWidth + 40, maxWidth)
    height: subText !== "" ? title.height + subtitle.height + 47 : title.height + 42

    // Places the bubble over the pointer position given in mouseItem's coordinates, or
    // over the item itself with centerItem, and shows it.
    function showTip() {
        if (!mouseItem || !parent)
            return
        if (calcPos) {
            if (centerItem) {
                var corner = mouseItem.mapToItem(parent, 0, 0)
                tailRight = false
                x = corner.x - 5
                y = corner.y - height + 10
            } else {
                var p = mouseItem.mapToItem(parent, mouseX, mouseY)
                tailRight = false
                x = p.x - 32
                y = p.y - height - 1
                if (x < 0 || y < 0 || x + width > parent.width || y + height > parent.height) {
                    tailRight = true
                    x = p.x - (width - 35)
                    y = p.y - height - 5
                }
            }
        }
        visible = true
    }

    BorderImage {
        anchors.fill: parent
        source: tip.tailRight ? "qrc:/component/image/component/toolTip_background_right_bottom.png"
                              : "qrc:/component/image/component/toolTip_background_left_bottom.png"
        border { left: 40; right: 40; top: 12; bottom: 20 }
    }

    Text {
        id: title
        x: 20
        y: 15
        width: tip.width - 40
        text: tip.text
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: "#d8d9df"
        font.family: tip.fontFamily
        font.pixelSize: 13
        font.letterSpacing: 0.9
        lineHeight: 1.2
    }

    Text {
        id: subtitle
        x: 20
        anchors.top: title.bottom
        anchors.topMargin: 5
        width: tip.width - 40
        visible: tip.subText !== ""
        text: tip.subText
        wrapMode: Text.WordWrap
        color: "#a4a6b0"
        font.family: tip.fontFamily
        font.pixelSize: 11
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tip.click()
    }
}
