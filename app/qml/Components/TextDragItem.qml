import QtQuick 2.15
import "."

// What follows the mouse while selected text is dragged: a small symbol carrying the selection
// (its range in the whole answer, its source and question) under the drag key "text". The text
// blocks share one; it stays transparent, and so unseen, outside a drag.
Item {
    id: dragItem

    property int start: -1
    property int length: 0
    property int sourceId: -1
    property int questionId: -1

    width: Units.dp(36)
    height: Units.dp(36)
    z: 1000
    opacity: 0

    Drag.keys: ["text"]
    Drag.hotSpot: Qt.point(width / 2, height / 2)

    Image {
        objectName: "dragSymbol"
        anchors.fill: parent
        source: "qrc:///qml/images/drag_symbol.png"
        sourceSize: Qt.size(dragItem.width, dragItem.height)
    }
}
