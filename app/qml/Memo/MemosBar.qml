import QtQuick 2.15
import "../Components"

// The memos of the text beside it: one memo item per row of the text item's memos model, at the
// height of the memo's first line. Dropping selected text on the bar makes a new memo of it; a
// double click opens or closes the memo column.
Item {
    id: memosBar

    property alias model: repeater.model
    property int iconSize: -1
    property bool completed: false
    // The memo items, in row order.
    readonly property alias items: repeater

    Component.onCompleted: completed = true

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: CentralManager.showMemosPanel = !CentralManager.showMemosPanel
    }

    DropArea {
        objectName: "memoDropArea"
        anchors.fill: parent
        keys: ["text"]
        onDropped: {
            CentralManager.hasUserSelectedText = false
            var memo = instantiator.memo()
            memo.start = drag.source.start
            memo.length = drag.source.length
            memo.questionId = drag.source.questionId
            memo.sourceId = drag.source.sourceId
            undoManager.addMemo(memo)
        }
    }

    Repeater {
        id: repeater

        MemoItem {
            bar: memosBar
            index: model.index
            text: model.content
            y: model.y1 !== undefined && model.y1 >= 0 ? model.y1 : 0
            memoId: model.memoId !== undefined ? model.memoId : -1
            iconSize: memosBar.iconSize
        }
    }
}
