import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's dialog frame for one dialog at a time, on the canvas colour.
Rectangle {
    id: host

    function openDialog(path, name, motifId) {
        CentralManager.showGroupsDialogForMotifId = motifId
        CentralManager.showPreferencesDialogForMotif = motifId
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/" + path,
            objectName: name
        })
    }

    function setCanMutate(value) { CentralManager.canMutate = value }

    // The tool bar along the top, made once.
    function makeBar() {
        if (!bar)
            bar = Qt.createComponent("qrc:/qml/controls/Window/ActionBar.qml").createObject(
                        host, { width: 900, z: 5 })
        return bar
    }

    property var bar: null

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
                CentralManager.showGroupsDialogForMotifId = -1
                CentralManager.showPreferencesDialogForMotif = -1
                frame.source = ""
            }
        }
    }
}
