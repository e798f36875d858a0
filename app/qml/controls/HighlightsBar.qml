import QtQuick 2.15
import "../Components"
import "Window"

// The codings of the text beside it as coloured strips, one column per level of overlap. The
// strip under the mouse is the hovered coding; a right click, or a click after a long press, on
// a strip offers "Remove Highlight".
Item {
    id: bar

    property alias model: strips.model
    property int columns: 1
    readonly property alias mouseArea: mouse
    readonly property real columnWidth: width / Math.max(columns, 1)
    property int hoveredHighlight: mouse.hoveredHighlight
    // The strips, in row order.
    readonly property alias strips: strips

    // The id of the coding whose strip lies under (x, y) of the bar, else -1.
    function highlightAt(x, y) {
        for (var i = strips.count - 1; i >= 0; --i) {
            var strip = strips.itemAt(i)
            if (strip && x >= strip.x && x < strip.x + strip.width && y >= strip.y
                    && y < strip.y + strip.height)
                return strip.highlightId
        }
        return -1
    }

    function _openMenu(x, y) {
        var id = highlightAt(x, y)
        if (id <= 0)
            return
        menu.highlightId = id
        menuAnchor.x = x
        menuAnchor.y = y
        menu.open(menuAnchor)
    }

    onHoveredHighlightChanged: CentralManager.notifyHighlightHovered(hoveredHighlight)

    Repeater {
        id: strips

        delegate: Rectangle {
            readonly property int highlightId: model.highlightId !== undefined ? model.highlightId : -1
            readonly property string title: model.title !== undefined ? model.title : ""

            objectName: "strip" + highlightId
            x: (model.column !== undefined ? model.column : 0) * bar.columnWidth
            y: model.y1 !== undefined ? model.y1 : 0
            width: bar.columnWidth
            height: Math.max(0, (model.y2 !== undefined ? model.y2 : 0) - y)
            color: model.color !== undefined && model.color !== "" ? model.color : "white"
        }
    }

    MouseArea {
        id: mouse

        property int hoveredHighlight: -1
        property bool _longPressed: false

        function follow(x, y) {
            hoveredHighlight = strips.count > 0 ? bar.highlightAt(x, y) : -1
        }

        objectName: "highlightsBarMouse"
        anchors.fill: parent
        hoverEnabled: strips.count > 0
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPositionChanged: follow(mouse.x, mouse.y)
        onEntered: follow(mouseX, mouseY)
        onExited: hoveredHighlight = -1
        onPressed: _longPressed = false
        onPressAndHold: {
            _longPressed = true
            if (Qt.platform.os === "android")
                bar._openMenu(mouse.x, mouse.y)
        }
        onClicked: {
            if (mouse.button === Qt.RightButton || _longPressed)
                bar._openMenu(mouse.x, mouse.y)
            _longPressed = false
        }
    }

    Item {
        id: menuAnchor

        width: 1
        height: 1
    }

    ToolMenu {
        id: menu

        property int highlightId: -1

        objectName: "highlightMenu"

        ToolMenuItem {
            objectName: "removeHighlight"
            text: qsTr("Remove Highlight")
            enabled: CentralManager.canMutate
            onTriggered: undoManager.deleteHighlight(menu.highlightId)
        }
    }
}
