import QtQuick 2.15
import "."

// What follows the mouse while selected text is dragged: a small symbol carrying the selection
// (its range in the whole answer, its source and question) under the drag key "text". The text
// blocks share one; it stays transparent, and so unseen, outside a drag.
Item {
    id: dragItem

    property int start: 0
    property int length: 0
    property int sourceId: -1
    property int questionId: -1

    // Where the carried selection ends: never before 0, and 0 while its range is unknown.
    function end() {
        if (start === undefined || length === undefined)
            return 0
        return Math.max(0, start + length)
    }

    width: Units.dp(48)
    height: Units.dp(48)
    z: 1000
    opacity: 0

    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }

    Drag.keys: ["text"]
    Drag.hotSpot: Qt.point(width / 2, height / 2)

    Image {
        objectName: "dragSymbol"
        anchors.fill: parent
        source: "qrc:///qml/images/drag_symbol.png"
        sourceSize: Qt.size(dragItem.width, dragItem.height)
    }
}
