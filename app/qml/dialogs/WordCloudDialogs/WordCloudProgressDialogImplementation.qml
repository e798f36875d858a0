import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Runs the word cloud's progress steps, then writes the word cloud's data into its folder and
// shows it; the user may cancel while the steps run.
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
            close()
            return
        }
        var folder = CentralManager.wordCloudOutputFolder
        if (!appHelper.writeWordCloudData(folder))
            CentralManager.showAlert(qsTr("WordCloud Error"),
                                     qsTr("Failed to write data. Please make sure you have write permissions. Alternatively try a different folder.\n\nOutput path: %1").arg(folder))
        close()
    }

    DialogInnerBackground {}

    WordCloudPixmapGenerator {
        id: generator

        objectName: "wordCloudPixmapGenerator"
        onProgress: {
            progressBar.value = percent
            statusLabel.text = status
        }
        onCompleted: dialog.finish(cancelled)
    }

    Timer {
        id: startTimer

        interval: 500
        running: true
        onTriggered: if (!generator.finished) generator.step = 1
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: Units.dp(12)

        Text {
            Layout.fillWidth: true
            text: qsTr("Generating WordCloud...")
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

                objectName: "wordCloudProgressBar"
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

                objectName: "wordCloudStatus"
                Layout.fillWidth: true
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                elide: Text.ElideRight
            }
            StyledButton {
                objectName: "wordCloudCancelButton"
                text: qsTr("Cancel")
                onClicked: generator.cancel()
            }
        }
    }
}
