import QtQuick 2.15
import "../Components"

// The results of the last search, one item per excerpt.
SearchResultsPanelBase {
    id: panel

    objectName: "searchResults"

    function _flickTo(item, y, cursorHeight) {
        var top = item.mapToItem(panel.scroll.contentItem, 0, y).y
        if (top < panel.scroll.contentY)
            panel.scroll.flick(0, 500)
        else if (top > panel.scroll.contentY + panel.scroll.height - 2 * cursorHeight)
            panel.scroll.flick(0, -500)
    }

    Connections {
        target: appHelper

        function onSearchResultsAvailable(results) {
            panel.model.items = []
            panel.model.items = results
        }
    }

    Connections {
        target: CentralManager

        function onNotifyStructuredQuestionChanged() {
            panel.model.items = []
        }
        function onHasFileOpenChanged() {
            panel.model.items = []
        }
    }

    delegate: SearchResultsItem {
        id: result

        answer: modelData ? modelData.answer : ""
        questionId: modelData ? modelData.questionId : -1
        sourceId: modelData ? modelData.sourceId : -1
        source: modelData ? modelData.sourceTitle : ""
        question: modelData ? modelData.question : ""
        offset: modelData ? modelData.offset : 0
        dragItem: panel.dragItem
        resizing: panel.resizing
        opacity: 0.0001

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
        Timer {
            interval: 500
            running: true
            onTriggered: result.opacity = 1
        }
        onCursorRectChanged: panel._flickTo(result, y, cursorHeight)
    }
}
