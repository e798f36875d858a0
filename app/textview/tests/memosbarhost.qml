import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Source"
import "qrc:/qml/Memo"

// The memo bar beside a source text item, as the text panel holds them, and a stand-in of the
// text drag item: a handle that carries a selection of the text under the drag key "text".
Rectangle {
    id: host

    property alias textEdit: textEdit
    property alias bar: bar
    property alias dragItem: dragItem

    function setCentral(name, value) {
        CentralManager[name] = value
    }
    function central(name) {
        return CentralManager[name]
    }

    width: 640
    height: 300
    color: ApplicationStyle.source_background_color

    // The memo column's own background, as the text panel draws it.
    Rectangle {
        width: bar.width
        height: host.height
        color: ApplicationStyle.memo_background_color
    }

    MemosBar {
        id: bar

        objectName: "memosBar"
        x: 0
        y: 10
        width: (CentralManager.showMemosPanel ? CentralManager.memoColumnSize : 0) + iconSize
        height: textEdit.height
        iconSize: 20
        model: textEdit.memosModel
    }

    TessaroTextEdit {
        id: textEdit

        objectName: "textEdit"
        x: bar.x + bar.width + 4
        y: 10
        width: host.width - x - 10
        height: Math.max(preferredHeight, 20)
        readOnly: true
    }

    Rectangle {
        id: dragItem

        objectName: "dragItem"
        property int start: 0
        property int length: 0
        property int questionId: -1
        property int sourceId: -1
        readonly property point home: Qt.point(host.width - 60, host.height - 40)

        x: home.x
        y: home.y
        width: 40
        height: 24
        color: "#80B3DB"
        Drag.keys: ["text"]
        Drag.active: dragArea.drag.active
        Drag.hotSpot: Qt.point(5, 5)

        MouseArea {
            id: dragArea

            anchors.fill: parent
            drag.target: dragItem
            onReleased: {
                dragItem.Drag.drop()
                dragItem.x = dragItem.home.x
                dragItem.y = dragItem.home.y
            }
        }
    }
}
