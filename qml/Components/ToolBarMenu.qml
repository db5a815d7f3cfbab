import QtQuick 2.15

// The accept button's menu of outputs. Its background has a tail pointing at the menu
// button, on top when the menu opens downwards and at the bottom when it opens upwards.
Item {
    id: menu

    property bool showMail: false
    property bool openUpwards: false
    property bool shown: false
    readonly property bool mac: core ? core.is_mac() : false

    signal publish()
    signal save()
    signal copy()
    signal share(string service)

    width: 280
    height: showMail ? 310 : 280
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 120 } }

    BorderImage {
        anchors.fill: parent
        source: menu.openUpwards ? "qrc:/component/image/component/accept_menu_top.png"
                                 : "qrc:/component/image/component/accept_menu.png"
        border { left: 20; right: 30; top: 20; bottom: 20 }
    }

    // Swallows clicks between the items so they do not reach the picture below.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        x: 0
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        // Balances the tail on the side the menu hangs from.
        anchors.verticalCenterOffset: menu.openUpwards ? -5 : 5

        ToolBarMenuItem {
            objectName: "menuPublic"
            text: qsTr("Public")
            shortcut: menu.mac ? "⌘Enter" : "Ctrl+Enter"
            onClick: menu.publish()
        }
        ToolBarMenuItem {
            objectName: "menuSave"
            text: qsTr("Save")
            shortcut: menu.mac ? "⌘S" : "Ctrl+S"
            onClick: menu.save()
        }
        ToolBarMenuItem {
            objectName: "menuCopy"
            text: qsTr("Copy")
            shortcut: menu.mac ? "⌘C" : "Ctrl+C"
            onClick: menu.copy()
        }
        Item {
            width: parent.width
            height: 11
            Rectangle {
                x: 20
                width: parent.width - 40
                height: 1
                anchors.verticalCenter: parent.verticalCenter
                color: "#4c4f50"
            }
        }
        ToolBarMenuItem {
            objectName: "menuVk"
            text: qsTr("Vkontakte")
            shortcut: menu.mac ? "⌘⇧V" : "Ctrl+Shift+V"
            icon: "menu_icon_vk.png"
            onClick: menu.share("vk")
        }
        ToolBarMenuItem {
            objectName: "menuOdnoklassniki"
            text: qsTr("Odnoklassniki")
            shortcut: menu.mac ? "⌘⇧O" : "Ctrl+Shift+O"
            icon: "menu_icon_od.png"
            onClick: menu.share("odnoklassniki")
        }
        ToolBarMenuItem {
            objectName: "menuFacebook"
            text: qsTr("Facebook")
            shortcut: menu.mac ? "⌘⇧F" : "Ctrl+Shift+F"
            icon: "menu_icon_fb.png"
            onClick: menu.share("facebook")
        }
        ToolBarMenuItem {
            objectName: "menuTwitter"
            text: qsTr("Twitter")
            shortcut: menu.mac ? "⌘⇧T" : "Ctrl+Shift+T"
            icon: "menu_icon_tw.png"
            onClick: menu.share("twitter")
        }
        ToolBarMenuItem {
            objectName: "menuMail"
            visible: menu.showMail
            text: qsTr("E-mail")
            shortcut: menu.mac ? "⌘⇧E" : "Ctrl+Shift+E"
            icon: "menu_icon_mail.png"
            onClick: menu.share("mail")
        }
    }
}
