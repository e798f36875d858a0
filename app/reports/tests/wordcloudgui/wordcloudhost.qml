import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's word-cloud row alone: the progress dialog shows while a word-cloud folder is
// set; its closing clears the folder. Records the alerts.
Rectangle {
    id: host

    property var alerts: []
    readonly property bool dialogOpen: frame.status === Loader.Ready
    readonly property bool animationsOn: CentralManager.animationsOn

    function start(folder) {
        alerts = []
        CentralManager.wordCloudOutputFolder = folder
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/WordCloudDialogs/WordCloudProgressDialogImplementation.qml",
            objectName: "wordCloudDialogBase"
        })
    }

    width: 900
    height: 500
    color: ApplicationStyle.canvas_background_color

    Connections {
        target: CentralManager

        function onShowAlert(title, message) {
            host.alerts = host.alerts.concat([title + "|" + message])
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
                CentralManager.wordCloudOutputFolder = ""
                frame.source = ""
            }
        }
    }
}
