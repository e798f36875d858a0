import QtQuick 2.15
import "../../Components"
import "../../Components/tooltips"

// One motif label of the tree: title with coding count and description on the motif's colour.
// It can be dragged onto another label (drag key "motif"), takes motif and text drops, opens the
// motif's menu and shows the motif's tool tip. The item keeps the label's place in its list while
// the label itself is dragged over the whole tree.
Item {
    id: label

    property var dataSource
    property int level: 0
    // The tree's own item: the dragged label and the tool tip are drawn on it.
    property Item host: null
    property string codingText: ""
    readonly property int numberOfCodings: dataSource && dataSource.highlightsCount !== undefined
                                           ? dataSource.highlightsCount : 0
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property string title: dataSource && dataSource.title ? dataSource.title : ""
    readonly property string description: dataSource && dataSource.description
                                          ? dataSource.description : ""
    readonly property color motifColor: dataSource && dataSource.color !== undefined
                                        ? dataSource.color : "white"
    readonly property color textColor: appHelper.contrastFontColor(motifColor)
    readonly property alias isDragging: mouseArea.dragging
    readonly property alias menuOpen: body.menuOpen
    readonly property alias menu: body.menu
    // The label's tool tip while the pointer is over it (or it fades out); null otherwise.
    readonly property var toolTip: toolTipLoader.item ? toolTipLoader.item.tip : null
    readonly property alias dropActive: dropArea.containsDrag
    property bool _completed: false

    function updateCodingText() {
        var own = tpjFile.highlightsCountForMotif(motifId)
        var total = tpjFile.highlightsCountForMotifWithChildren(motifId)
        codingText = own !== total ? "%1 (%2)".arg(numberOfCodings).arg(total)
                                   : "%1".arg(numberOfCodings)
    }

    function hasKey(keys, key) {
        return keys !== undefined && keys !== null && Array.prototype.indexOf.call(keys, key) >= 0
    }

    objectName: "treeLabel" + motifId
    // Above its neighbours while a motif drag would move a motif here.
    z: dropArea.containsDrag && dropArea.draggedMotifId > 0 ? 1 : 0
    implicitWidth: Units.dp(220)
    height: body.height

    // A count that changes after the label is made tells every label to recount; in a tree the
    // tree sends one notice for a whole reload of counts.
    onNumberOfCodingsChanged: {
        updateCodingText()
        if (!_completed)
            return
        if (host !== null && host.countsChanged !== undefined)
            host.countsChanged()
        else
            CentralManager.notifyHighlightsCountChanged()
    }
    onMotifIdChanged: updateCodingText()
    Component.onCompleted: {
        updateCodingText()
        _completed = true
    }

    Connections {
        target: CentralManager

        function onNotifyMotifUpdated() {
            label.updateCodingText()
        }
        function onNotifyHighlightsCountChanged() {
            label.updateCodingText()
        }
    }

    Rectangle {
        id: body

        readonly property int motifId: label.motifId
        property bool menuOpen: false
        property var menu: null

        function openMenu() {
            if (menu === null)
                menu = menuComponent.createObject(body)
            menuOpen = true
            menu.popup()
        }

        // While dragged the label is drawn on the tree's own item, above every entry; when the
        // drag ends it goes back to its place.
        function liftForDrag(lifted) {
            if (label.host === null)
                return
            if (lifted) {
                var position = mapToItem(label.host, 0, 0)
                parent = label.host
                x = position.x
                y = position.y
                z = 2
            } else {
                parent = label
                x = 0
                y = 0
                z = 0
            }
        }

        objectName: "treeLabelBody" + label.motifId
        width: label.width
        height: texts.height + 0.4 * ApplicationStyle.default_margin
        radius: 2
        color: dropArea.containsDrag ? "grey" : label.motifColor

        Behavior on color {
            enabled: CentralManager.animationsOn
            ColorAnimation { duration: 200 }
        }

        Drag.keys: ["motif"]
        Drag.active: mouseArea.dragging
        Drag.source: body

        Column {
            id: texts

            x: ApplicationStyle.default_margin
            y: 0.2 * ApplicationStyle.default_margin
            width: parent.width - 1.2 * ApplicationStyle.default_margin

            Text {
                objectName: "labelTitle"
                width: parent.width
                text: "%2 | %1".arg(label.codingText)
                               .arg(label.title !== "" ? label.title : qsTr("(untitled)"))
                textFormat: Text.PlainText
                renderType: Text.NativeRendering
                elide: Text.ElideRight
                color: label.textColor
                font.pixelSize: 0.9 * ApplicationStyle.dialog_text_font_size
            }
            Text {
                objectName: "labelDescription"
                width: parent.width
                text: label.description !== "" ? label.description : qsTr("(no description)")
                textFormat: Text.PlainText
                renderType: Text.NativeRendering
                elide: Text.ElideRight
                maximumLineCount: 1
                color: label.textColor
                font.pixelSize: 0.6 * ApplicationStyle.dialog_text_font_size
            }
        }

        MouseArea {
            id: mouseArea

            readonly property bool dragging: drag.active

            onDraggingChanged: body.liftForDrag(dragging)

            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            drag.target: CentralManager.canMutate ? body : null
            drag.threshold: Units.dp(4)
            // The label follows the pointer exactly, so it lands where the pointer is.
            drag.smoothed: false

            onPressed: {
                body.Drag.hotSpot.x = mouse.x
                body.Drag.hotSpot.y = mouse.y
                if (mouse.button === Qt.RightButton)
                    body.openMenu()
            }
            onPressAndHold: {
                if (!drag.active && mouse.button === Qt.LeftButton)
                    body.openMenu()
            }
            onReleased: {
                if (drag.active)
                    body.Drag.drop()
            }
            onDoubleClicked: CentralManager.showHierarchyViewForMotif = label.motifId
        }

        // The menu is made when it first opens: a tree has many labels.
        Component {
            id: menuComponent

            TreeViewMotifMenu {
                motifId: label.motifId
                onAboutToHide: body.menuOpen = false
            }
        }
    }

    // The tool tip, made while the pointer is over the label: it shows 2 s after the pointer
    // came, follows it, and stays hidden while a button is down or the menu is open.
    Loader {
        id: toolTipLoader

        // Kept while the tip fades out after the pointer left.
        property bool tipVisible: false

        active: label.host !== null && (mouseArea.containsMouse || tipVisible)
        sourceComponent: Item {
            readonly property alias tip: tip

            Timer {
                id: delay

                property bool elapsed: false

                interval: 2000
                running: mouseArea.containsMouse
                onTriggered: elapsed = true
                onRunningChanged: if (running) elapsed = false
            }

            GeneralMotifToolTip {
                id: tip

                readonly property point pointer: label.mapToItem(label.host, mouseArea.mouseX,
                                                                 mouseArea.mouseY)

                objectName: "treeToolTip"
                parent: label.host
                z: 100
                x: pointer.x + standardOffset
                y: pointer.y + standardOffset
                maximumWidth: label.host.width / 2
                motifId: delay.elapsed && mouseArea.containsMouse && !mouseArea.pressed
                         && !body.menuOpen ? label.motifId : -1
                onVisibleChanged: toolTipLoader.tipVisible = visible
                Component.onDestruction: toolTipLoader.tipVisible = false
            }
        }
    }

    DropArea {
        id: dropArea

        // The motif that a motif drag would move here; -1 for other drags.
        property int draggedMotifId: -1

        objectName: "treeLabelDrop" + label.motifId
        anchors.fill: parent
        enabled: !mouseArea.dragging
        keys: ["motif", "text"]

        onEntered: {
            draggedMotifId = -1
            if (!CentralManager.canMutate) {
                drag.accepted = false
                return
            }
            if (label.hasKey(drag.keys, "motif")) {
                var dragged = drag.source && drag.source.motifId !== undefined
                              ? drag.source.motifId : -1
                if (dragged > 0 && tpjFile.canReparent(dragged, label.motifId)) {
                    draggedMotifId = dragged
                    return
                }
                drag.accepted = false
                return
            }
            drag.accepted = label.hasKey(drag.keys, "text")
        }
        onDropped: {
            if (!CentralManager.canMutate)
                return
            if (draggedMotifId > 0) {
                var motif = tpjFile.motif(draggedMotifId)
                draggedMotifId = -1
                motif.parentMotifId = label.motifId
                undoManager.updateMotif(motif)
                return
            }
            if (label.hasKey(drop.keys, "text") && drop.source) {
                var highlight = instantiator.highlight()
                highlight.start = drop.source.start
                highlight.length = drop.source.length
                highlight.questionId = drop.source.questionId
                highlight.sourceId = drop.source.sourceId
                highlight.motifId = label.motifId
                undoManager.addHighlight(highlight)
            }
        }
        onExited: draggedMotifId = -1
    }

}
