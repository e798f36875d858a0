import QtQuick 2.15
import "../Components"

// The quotes that the motif overlap and hierarchy views hand over, one item per quote.
SearchResultsPanelBase {
    id: panel

    // The quotes shown; duplicates are kept.
    property var partialAnswers: []

    objectName: "partialAnswers"
    nothingToDisplayText: qsTr("No Quotes to Display")

    // Empties the list; the views call it before they hand over their quotes.
    function resetModel() {
        partialAnswers = []
    }

    onPartialAnswersChanged: model.items = partialAnswers
    Component.onCompleted: {
        model.duplicatesAllowed = true
        model.items = partialAnswers
    }

    Connections {
        target: CentralManager

        function onNotifyStructuredQuestionChanged() {
            panel.partialAnswers = []
        }
        function onHasFileOpenChanged() {
            panel.partialAnswers = []
        }
    }

    delegate: SearchResultsItem {
        id: quote

        answer: modelData ? modelData.answer : ""
        questionId: modelData ? modelData.questionId : -1
        sourceId: modelData ? modelData.sourceId : -1
        source: modelData ? tpjFile.sourceTitle(modelData.sourceId) : ""
        question: modelData && modelData.question ? modelData.question : ""
        offset: modelData ? modelData.offset : 0
        simpleLoadMore: true
        dragItem: panel.dragItem
        resizing: panel.resizing
        opacity: 0.0001

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
        Timer {
            interval: 500
            running: true
            onTriggered: quote.opacity = 1
        }
    }
}
