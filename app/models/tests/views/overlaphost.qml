import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Views/Overlap"

// The overlap view as the main screen hosts it, square, with a stand-in partial-answers panel
// that records what the view gives it.
Item {
    id: host

    property alias view: view
    property alias partialPanel: partialPanel

    function show(motifId) {
        CentralManager.showOverlapViewForMotifId = motifId
    }
    function setCanMutate(canMutate) {
        CentralManager.canMutate = canMutate
    }

    width: 600
    height: 600

    Rectangle {
        anchors.fill: parent
        color: "#303030"
    }

    Item {
        id: partialPanel

        property var partialAnswers: []
        property int resets: 0
        // The number of passages of every list given, in order.
        property var received: []

        function resetModel() {
            resets += 1
        }

        onPartialAnswersChanged: received.push(partialAnswers.length)
    }

    // Stands in for the text view's selection drag.
    Rectangle {
        id: textDrag

        property int start: 5
        property int length: 9
        property int sourceId: 2
        property int questionId: 1

        objectName: "textDrag"
        x: 4
        y: 4
        z: 150
        width: 24
        height: 16
        color: "orange"
        Drag.keys: ["text"]
        Drag.active: dragArea.drag.active
        Drag.hotSpot.x: 4
        Drag.hotSpot.y: 4

        MouseArea {
            id: dragArea

            anchors.fill: parent
            drag.target: parent
            onReleased: {
                parent.Drag.drop()
                parent.x = 4
                parent.y = 4
            }
        }
    }

    MotifOverlapView {
        id: view

        objectName: "overlapView"
        anchors.fill: parent
        partialAnswersPanel: partialPanel
    }
}
