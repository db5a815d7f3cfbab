import QtQuick 2.15
import ZeltoComponent 1.0

// The annotation toolbar: the tool strip with its drag grip, the fold-out panel (undo and
// redo, colours, text backing, line width) and the accept button with its menu. Choices of
// tool, colour and width go out as signals that the host scene wires to its painter area.
// Besides that it keeps a few settings of its own (the fold-out panel's state, the colour and
// the backing chosen), calls undo and redo on the painter area, and sends the accept menu's
// outputs straight to the window ("surface": upload, save, copy, share).
Item {
    id: toolBar

    // What the host hands in.
    property Item paintArea: null
    property var toolTip: null
    property string currentGraphModule
    property var currentItem: null
    property bool currentSubstrate: false

    property bool enableMove: false
    property bool shortTool: false
    property bool showDropPanel: settings.visibleColorPanel == true
    property bool showMenu: false
    // Set once the user drags the toolbar; the host stops placing it then.
    property bool moved: false
    property int colorX: 0

    property string selectedName: ""
    property string hoveredName: ""

    signal toolClick(string name, bool check)
    signal clickAccept()
    signal checkMenu(bool arg)
    signal changeColorLineX(int arg)
    signal changeColorLineXEnd(int value, int oldValue)
    signal changeWidthLineValue(int value)
    signal changeWidthLineValueEnd(int value, int oldValue)
    signal changeSubstrate(bool value)

    readonly property bool mac: core ? core.is_mac() : false
    readonly property string currentItemName: currentItem ? currentItem.name() : ""
    readonly property bool colorless: ["Blur", "Blackout", "Ponoram"].indexOf(currentGraphModule) >= 0
                                      || ["Blur", "Blackout", "Ponoram"].indexOf(currentItemName) >= 0
    readonly property bool textChosen: currentGraphModule === "Text" || currentItemName === "Text"
    readonly property bool ponoramChosen: currentGraphModule === "Ponoram" || currentItemName === "Ponoram"

    // The tool table is the editor's own (EditorTools): names, pictures and tooltip texts.
    readonly property var tools: EditorTools.toolBar(mac)
    readonly property string images: "qrc:/component/image/component/"
    // A spoken comment can be recorded where the system has an audio input.
    readonly property bool canRecord: core ? core.isCanRecordAudio() : false

    width: canRecord ? voicePanel.x + voicePanel.width : 790
    height: showDropPanel ? dropPanel.y + 50 : 63

    function toolButtonTriggered(name, check) {
        selectedName = check ? name : ""
        toolClick(name, check)
    }

    function setCurrentModule(name) {
        toolButtonTriggered(name, true)
    }

    function hideMenu() {
        showMenu = false
        checkMenu(false)
    }

    function setColorLineX(value) {
        colorX = value
    }

    function toggleMenu() {
        var open = !showMenu
        if (open)
            menu.openUpwards = parent && y + height + menu.height > parent.height
        showMenu = open
        checkMenu(open)
    }

    function isKnownTool(name) {
        for (var i = 0; i < tools.length; ++i) {
            if (tools[i].name === name)
                return true
        }
        return false
    }

    // The colour index for a click at strip position m: white at the left end, black at
    // the right end (never beyond it).
    function colorIndexAt(m) {
        if (m - 7 < -1)
            return -1
        if (m - 7 > 325)
            return 325
        return Math.min(m - 5, 325)
    }

    function separatorVisible(index) {
        if (index >= tools.length - 1)
            return false
        var left = tools[index].name
        var right = tools[index + 1].name
        return left !== selectedName && right !== selectedName
               && left !== hoveredName && right !== hoveredName
    }

    Connections {
        target: toolBar.paintArea
        function onCurrentModuleChanged(name) { toolBar.selectedName = name }
        function onCurrentLineWidthChanged(value) { widthSlider.setValue(value) }
    }

    Connections {
        target: typeof surface !== "undefined" ? surface : null
        ignoreUnknownSignals: true
        function onHideToolBar() {
            toolBar.hideMenu()
            toolBar.visible = false
        }
    }

    Component.onCompleted: {
        if (paintArea)
            widthSlider.setValue(paintArea.currentLineWidth)
        if (shortTool) {
            setCurrentModule("Pen")
            return
        }
        var last = String(settings.lastGraphTools)
        setCurrentModule(last !== "" && last !== "Ponoram" && isKnownTool(last) ? last : "Line")
    }

    // The tool strip.
    Rectangle {
        id: strip
        width: 700
        height: 63
        radius: 4
        color: "#2a2e32"
        border.color: "#1b1e20"

        // Presses between the buttons stay on the toolbar.
        MouseArea {
            anchors.fill: parent
        }

        Image {
            id: grip
            objectName: "toolBarGrip"
            x: 6
            y: 2
            width: 14
            height: 42
            source: images + "tool_grip.png"

            // Moves the toolbar with the pointer, exactly, and keeps it on the screen.
            MouseArea {
                anchors.fill: parent
                enabled: toolBar.enableMove
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                property point pressedAt
                property point startedAt
                onPressed: {
                    pressedAt = mapToItem(toolBar.parent, mouse.x, mouse.y)
                    startedAt = Qt.point(toolBar.x, toolBar.y)
                }
                onPositionChanged: {
                    var now = mapToItem(toolBar.parent, mouse.x, mouse.y)
                    var maxX = Math.max(0, toolBar.parent.width - toolBar.width)
                    var maxY = Math.max(0, toolBar.parent.height - toolBar.height)
                    toolBar.x = Math.max(0, Math.min(maxX, startedAt.x + now.x - pressedAt.x))
                    toolBar.y = Math.max(0, Math.min(maxY, startedAt.y + now.y - pressedAt.y))
                    toolBar.moved = true
                }
            }
        }

        Image {
            objectName: "dropPanelButton"
            x: 4
            y: 44
            width: 17
            height: 17
            source: toolBar.showDropPanel ? images + "button_drop_panel_top.png"
                                          : images + "button_drop_panel.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    toolBar.showDropPanel = !toolBar.showDropPanel
                    settings.visibleColorPanel = toolBar.showDropPanel ? 1 : 0
                }
            }
        }

        Row {
            x: 30
            anchors.verticalCenter: parent.verticalCenter

            Repeater {
                model: toolBar.tools

                Row {
                    ToolButton {
                        objectName: "tool" + modelData.name
                        name: modelData.name
                        icon: (name === "Ellipse" || name === "Rect") && surface.isCommandModified
                              ? modelData.icon + "_command" : modelData.icon
                        check: toolBar.selectedName === name
                        toolTipText: qsTranslate("ToolBar", modelData.title) + core.emptyString
                        subToolTipText: modelData.sub === "" ? ""
                                        : qsTranslate("ToolBar", modelData.sub) + core.emptyString
                        toolTip: toolBar.toolTip
                        onEnterChanged: {
                            if (enter)
                                toolBar.hoveredName = name
                            else if (toolBar.hoveredName === name)
                                toolBar.hoveredName = ""
                        }
                        onClick: toolBar.toolButtonTriggered(name, check)
                    }
                    Item {
                        width: index < toolBar.tools.length - 1 ? 2 : 0
                        height: 44
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 2
                            height: 30
                            source: images + "split.png"
                            visible: toolBar.separatorVisible(index)
                        }
                    }
                }
            }
        }
    }

    // The fold-out panel below the strip.
    Rectangle {
        id: dropPanel
        objectName: "dropPanel"
        y: strip.height + 3
        width: strip.width
        height: toolBar.showDropPanel ? 50 : 0
        visible: height > 0
        clip: true
        radius: 4
        color: "#2a2e32"
        border.color: "#1b1e20"
        Behavior on height { NumberAnimation { duration: 150 } }

        readonly property bool open: height === 50

        MouseArea {
            anchors.fill: parent
        }

        Item {
            anchors.fill: parent
            visible: dropPanel.open

            Image {
                id: undoButton
                objectName: "undoButton"
                x: 20
                y: 15
                width: 25
                height: 20
                enabled: toolBar.paintArea ? toolBar.paintArea.canUndo : false
                opacity: undoMouse.pressed ? 0.7 : 1
                source: !enabled ? images + "undo_arrow_disable.png"
                                 : undoMouse.containsMouse ? images + "undo_arrow_hover.png"
                                                           : images + "undo_arrow.png"
                MouseArea {
                    id: undoMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: toolBar.paintArea.checkUndo()
                }
            }

            Image {
                id: redoButton
                objectName: "redoButton"
                x: undoButton.x + undoButton.width + 5
                y: 15
                width: 25
                height: 20
                enabled: toolBar.paintArea ? toolBar.paintArea.canRedo : false
                opacity: redoMouse.pressed ? 0.7 : 1
                source: !enabled ? images + "redo_arrow_disable.png"
                                 : redoMouse.containsMouse ? images + "redo_arrow_hover.png"
                                                           : images + "redo_arrow.png"
                MouseArea {
                    id: redoMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: toolBar.paintArea.checkRedo()
                }
            }

            Image {
                id: colorStrip
                objectName: "colorStrip"
                x: redoButton.x + redoButton.width + 20
                y: 20
                width: 340
                height: 11
                visible: !toolBar.colorless
                source: enabled ? images + "color_line_big.png"
                                : images + "color_line_disable.png"

                MouseArea {
                    // Taller than the strip so a click just above or below it counts.
                    x: 0
                    y: -8
                    width: parent.width
                    height: parent.height + 16
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        var former = toolBar.colorX
                        toolBar.colorX = toolBar.colorIndexAt(Math.round(mouse.x))
                        toolBar.changeColorLineX(toolBar.colorX)
                        if (toolBar.colorX !== former)
                            toolBar.changeColorLineXEnd(toolBar.colorX, former)
                    }
                }

                Image {
                    id: colorMarker
                    objectName: "colorMarker"
                    x: toolBar.colorX
                    y: -3
                    width: 11
                    height: 17
                    source: images + "selected_color.png"

                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -3
                        cursorShape: Qt.SizeHorCursor
                        property int pressIndex
                        property real grabX
                        onPressed: {
                            pressIndex = toolBar.colorX
                            grabX = mapToItem(colorStrip, mouse.x, mouse.y).x - toolBar.colorX
                        }
                        onPositionChanged: {
                            var at = Math.round(mapToItem(colorStrip, mouse.x, mouse.y).x - grabX)
                            at = Math.max(-2, Math.min(326, at))
                            if (at === toolBar.colorX)
                                return
                            toolBar.colorX = at
                            toolBar.changeColorLineX(at)
                        }
                        onReleased: {
                            if (toolBar.colorX !== pressIndex)
                                toolBar.changeColorLineXEnd(toolBar.colorX, pressIndex)
                        }
                    }
                }
            }

            Row {
                objectName: "substrateSwitch"
                x: colorStrip.x + colorStrip.width + 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                visible: toolBar.textChosen

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    source: toolBar.currentSubstrate ? images + "drop_checkbox_check.png"
                                                     : images + "drop_checkbox.png"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: toolBar.changeSubstrate(!toolBar.currentSubstrate)
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Substrate")
                    font.family: "Arial"
                    font.pixelSize: 11
                    color: "#cfcece"
                    style: Text.Raised
                    styleColor: "black"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: toolBar.changeSubstrate(!toolBar.currentSubstrate)
                    }
                }
            }

            Slider {
                id: widthSlider
                objectName: "widthSlider"
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 15
                enabled: !toolBar.ponoramChosen
                onValueChanged: toolBar.changeWidthLineValue(value)
                onValueChangeComplete: {
                    if (value !== oldValue)
                        toolBar.changeWidthLineValueEnd(value, oldValue)
                }
            }
        }
    }

    VoiceRecordPanel {
        id: voicePanel
        x: acceptPanel.x + acceptPanel.width + 7
        visible: toolBar.canRecord
    }

    // The accept button and the menu button beside it.
    Item {
        id: acceptPanel
        x: strip.width + 7
        width: 83
        height: 63

        Rectangle {
            id: acceptButton
            objectName: "acceptButton"
            y: 3
            width: 61
            height: 57
            radius: 2
            border.width: 1
            border.color: "#25000000"
            gradient: Gradient {
                GradientStop { position: 0; color: acceptMouse.containsMouse ? "#fecd37" : "#60cdf9" }
                GradientStop { position: 0.5; color: acceptMouse.containsMouse ? "#ecab1b" : "#39a5d0" }
                GradientStop { position: 1; color: acceptMouse.containsMouse ? "#dc8d02" : "#1884ae" }
            }
            Image {
                anchors.centerIn: parent
                width: 34
                height: 28
                source: acceptMouse.containsMouse ? images + "tool_accept_icon_enter.png"
                                                  : images + "tool_accept_icon.png"
            }
            MouseArea {
                id: acceptMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: toolBar.clickAccept()
            }
        }

        Rectangle {
            id: menuButton
            objectName: "menuButton"
            x: 63
            y: 4
            width: 19
            height: 55
            radius: 2
            border.width: 1
            border.color: "#25000000"
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: menuMouse.containsMouse ? "#fed95a" : acceptMouse.containsMouse ? "#fecd37" : "#60cdf9"
                }
                GradientStop {
                    position: 0.5
                    color: menuMouse.containsMouse ? "#efba3b" : acceptMouse.containsMouse ? "#ecab1b" : "#39a5d0"
                }
                GradientStop {
                    position: 1
                    color: menuMouse.containsMouse ? "#e5a628" : acceptMouse.containsMouse ? "#dc8d02" : "#1884ae"
                }
            }
            Image {
                anchors.centerIn: parent
                width: 9
                height: 6
                source: toolBar.showMenu ? images + "tool_accept_menu_arrow_top_enter.png"
                        : menuMouse.containsMouse ? images + "tool_accept_menu_arrow_bottom_enter.png"
                                                  : images + "tool_accept_menu_arrow_bottom.png"
            }
            MouseArea {
                id: menuMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: toolBar.toggleMenu()
            }
        }
    }

    ToolBarMenu {
        id: menu
        objectName: "acceptMenu"
        // The tail of the background points at the menu button.
        x: acceptPanel.x + menuButton.x + menuButton.width / 2 - 270
        y: openUpwards ? acceptPanel.y - height + 10 : acceptPanel.y + acceptPanel.height - 10
        z: 1
        shown: toolBar.showMenu
        showMail: settings.isUseMailClient
        onPublish: {
            toolBar.hideMenu()
            surface.uploadScreen()
        }
        onSave: {
            toolBar.hideMenu()
            surface.saveScreen()
        }
        onCopy: {
            toolBar.hideMenu()
            surface.screenSaveToClipboard()
        }
        onShare: {
            toolBar.hideMenu()
            if (service === "vk")
                surface.screenPostVK()
            else if (service === "odnoklassniki")
                surface.screenPostOdnoklassniki()
            else if (service === "facebook")
                surface.screenPostFacebook()
            else if (service === "twitter")
                surface.screenPostTwitter()
            else if (service === "mail")
                surface.screenPostMail()
        }
    }
}
