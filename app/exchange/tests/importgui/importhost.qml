import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's second row for the import dialog alone: it shows while the central manager's
// flag is above 0, and its closing resets the flag.
Rectangle {
    id: host

    function openDialog(mode) {
        CentralManager.showImportDialog = mode
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/ImportDialogs/ImportSourceDialogImplementation.qml",
            objectName: "importDialogBase"
        })
    }

    function setCanMutate(value) { CentralManager.canMutate = value }

    width: 1000
    height: 760
    color: ApplicationStyle.canvas_background_color

    Loader {
        id: frame

        anchors.fill: parent
        z: 10

        Connections {
            target: frame.item
            ignoreUnknownSignals: true

            function onClosed() {
                CentralManager.showImportDialog = 0
                frame.source = ""
            }
        }
    }
}
