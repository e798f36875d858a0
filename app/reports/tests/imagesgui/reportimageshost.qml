import QtQuick 2.15
import "qrc:/qml/Components"

// The main window's report row alone: the progress dialog shows while a report folder is set;
// its closing clears the folder. Records the alerts.
Rectangle {
    id: host

    property var alerts: []
    readonly property var criteria: CentralManager.reportCriteria
    readonly property bool dialogOpen: frame.status === Loader.Ready

    function start(folder, hierarchies, overlaps, criteria) {
        alerts = []
        CentralManager.generateHierarchyViews = hierarchies
        CentralManager.generateOverlapViews = overlaps
        CentralManager.reportCriteria = criteria
        CentralManager.reportOutputFolder = folder
        frame.setSource("qrc:/qml/dialogs/DialogBase.qml", {
            implementation: "qrc:/qml/dialogs/ReportDialogs/ReportProgressDialogImplementation.qml",
            objectName: "reportDialogBase"
        })
    }

    width: 1000
    height: 760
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
                CentralManager.reportOutputFolder = ""
                frame.source = ""
            }
        }
    }
}
