import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Views/Hierarchy"

// The hierarchy view as the main screen hosts it, with stand-in panels that record what the view
// gives them.
Item {
    id: host

    property alias view: view
    property alias partialPanel: partialPanel
    property alias summaryPanel: summaryPanel

    function show(motifId) {
        CentralManager.showHierarchyViewForMotif = motifId
    }
    function shownMotif() {
        return CentralManager.showHierarchyViewForMotif
    }
    function parentForNew() {
        return CentralManager.parentForNew
    }
    function setCanMutate(canMutate) {
        CentralManager.canMutate = canMutate
    }

    width: 600
    height: 720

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

    Item {
        id: summaryPanel

        property var motifIds: []
        property var received: []

        onMotifIdsChanged: received.push(motifIds)
    }

    // Stands in for the text view's selection drag.
    Rectangle {
        id: textDrag

        property int start: 3
        property int length: 7
        property int sourceId: 1
        property int questionId: 1

        objectName: "textDrag"
        x: 4
        y: 4
        z: 50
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

    MotifHierarchyView {
        id: view

        objectName: "hierarchyView"
        anchors.fill: parent
        partialAnswersPanel: partialPanel
        metadataSummaryPanel: summaryPanel
    }
}
