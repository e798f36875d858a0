import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Renders the report's pictures into the report folder with the pixmap generator, then writes the
// report's data and shows it; the user may cancel while the pictures are made.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property alias generator: generator
    readonly property alias progressValue: progressBar.value
    readonly property alias statusText: statusLabel.text

    width: Units.dp(550)
    height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    function finish(cancelled) {
        if (cancelled) {
            CentralManager.reportCriteria = null
            close()
            return
        }
        var folder = CentralManager.reportOutputFolder
        var criteria = CentralManager.reportCriteria ? CentralManager.reportCriteria : []
        var written = appHelper.writeReportData(folder, criteria,
                                                CentralManager.generateHierarchyViews,
                                                CentralManager.generateOverlapViews)
        CentralManager.reportCriteria = null
        if (!written)
            CentralManager.showAlert(qsTr("Report Error"),
                                     qsTr("Failed to write report. Please make sure you have write permissions. Alternatively try a different folder.\n\nOutput path: %1").arg(folder))
        close()
    }

    DialogInnerBackground {}

    ReportPixmapGenerator {
        id: generator

        objectName: "reportPixmapGenerator"
        onProgress: {
            progressBar.value = percent
            statusLabel.text = status
        }
        onCompleted: dialog.finish(cancelled)
    }

    Timer {
        id: startTimer

        interval: 500
        onTriggered: generator.step = 1
    }

    Component.onCompleted: {
        generator.outputFolder = CentralManager.reportOutputFolder + "/data"
        startTimer.start()
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: Units.dp(12)

        Text {
            Layout.fillWidth: true
            text: qsTr("Generating Report...")
            font.bold: true
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Units.dp(10)

            Text {
                text: qsTr("Progress:")
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
            ProgressBar {
                id: progressBar

                objectName: "reportProgressBar"
                Layout.fillWidth: true
                minimumValue: 0
                maximumValue: 100
                value: 0
                style: ApplicationStyle.progress_bar_style

                Behavior on value {
                    NumberAnimation { duration: 500; easing.type: Easing.Linear }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true

            Text {
                id: statusLabel

                objectName: "reportStatus"
                Layout.fillWidth: true
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                elide: Text.ElideRight
            }
            StyledButton {
                objectName: "reportCancelButton"
                text: qsTr("Cancel")
                onClicked: generator.cancel()
            }
        }
    }
}
