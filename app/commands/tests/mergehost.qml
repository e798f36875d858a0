import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's dialog frame, showing the merge dialog of a motif.
Rectangle {
    id: host

    function openDialog(motifId) {
        CentralManager.canMutate = true
        CentralManager.showMergeDialogForMotifId = motifId
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/MotifDialogs/MergeMotifsDialog.qml",
            objectName: "mergeMotifs"
        })
    }

    width: 900
    height: 600
    color: ApplicationStyle.canvas_background_color

    Loader {
        id: frame

        anchors.fill: parent

        Connections {
            target: frame.item
            ignoreUnknownSignals: true

            function onClosed() {
                CentralManager.showMergeDialogForMotifId = -1
                frame.source = ""
            }
        }
    }
}
