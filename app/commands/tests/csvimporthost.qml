import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's dialog frame, showing the CSV import dialog while its flag is set.
Rectangle {
    id: host

    function openDialog() {
        CentralManager.canMutate = true
        CentralManager.showCSVImportDialog = true
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/ImportDialogs/ImportCSVDialogImplementation.qml",
            objectName: "csvImport"
        })
    }

    width: 900
    height: 650
    color: ApplicationStyle.canvas_background_color

    Loader {
        id: frame

        anchors.fill: parent

        Connections {
            target: frame.item
            ignoreUnknownSignals: true

            function onClosed() {
                CentralManager.showCSVImportDialog = false
                frame.source = ""
            }
        }
    }
}
