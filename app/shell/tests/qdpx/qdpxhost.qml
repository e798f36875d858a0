import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/controls/Window"

// The main window's dialog frame showing the REFI-QDA export dialog, above the status bar.
Rectangle {
    id: host

    function openDialog() {
        CentralManager.showExportQDPXDialog = true
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/PromptDialogs/ExportQDPXDialogImplementation.qml",
            objectName: "exportQDPX"
        })
    }

    width: 900
    height: 600
    color: ApplicationStyle.canvas_background_color

    Loader {
        id: frame

        objectName: "frame"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: statusBar.top

        Connections {
            target: frame.item
            ignoreUnknownSignals: true

            function onClosed() {
                CentralManager.showExportQDPXDialog = false
                frame.source = ""
            }
        }
    }

    StatusBar {
        id: statusBar

        objectName: "statusBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
