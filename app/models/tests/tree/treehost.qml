import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/TreeViewMotif"

// The tree placed as the main screen places it, a selection of text that can be dragged as the
// text panel's is, and the main window's dialog frame for the motif properties.
Rectangle {
    id: host

    property alias tree: tree

    function setCanMutate(value) { CentralManager.canMutate = value }
    function setAnimations(value) { CentralManager.animationsOn = value }

    // A second tree over the first, of that size, that sees only that part of itself.
    function makeTree(width, height, visibleArea) {
        return Qt.createComponent("qrc:/qml/Motif/TreeViewMotif/TreeViewCanvas.qml").createObject(
                    host, { x: 20, y: 20, z: 5, width: width, height: height,
                            visibleArea: visibleArea })
    }

    function openDialog(motifId) {
        CentralManager.showPreferencesDialogForMotif = motifId
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/MotifDialogs/MotifPreferencesDialogImplementation.qml",
            objectName: "motifPreferences"
        })
    }

    width: 1000
    height: 700
    color: ApplicationStyle.canvas_background_color

    TreeViewCanvas {
        id: tree

        x: 20
        y: 20
        width: parent.width - 40
        height: parent.height - 40
    }

    // The selection of the text panel: drag key "text" and the range it covers.
    Rectangle {
        id: textSelection

        property int start: 12
        property int length: 7
        property int sourceId: 1
        property int questionId: 1

        objectName: "textSelection"
        x: parent.width - 140
        y: parent.height - 60
        width: 120
        height: 40
        color: "yellow"
        Drag.keys: ["text"]
        Drag.active: selectionMouse.drag.active
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        Text {
            anchors.centerIn: parent
            text: "selected text"
            textFormat: Text.PlainText
        }

        MouseArea {
            id: selectionMouse

            anchors.fill: parent
            drag.target: parent
            drag.smoothed: false
            onReleased: {
                if (drag.active)
                    textSelection.Drag.drop()
                textSelection.x = host.width - 140
                textSelection.y = host.height - 60
            }
        }
    }

    Loader {
        id: frame

        anchors.fill: parent
        z: 10

        Connections {
            target: frame.item
            ignoreUnknownSignals: true

            function onClosed() {
                CentralManager.showPreferencesDialogForMotif = -1
                frame.source = ""
            }
        }
    }
}
