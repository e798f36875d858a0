import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import ".."

// Exports the open project as a REFI-QDA archive: explains the format, asks for the file and
// reports the outcome. States: 0 ready, 1 exporting, 2 finished.
Item {
    id: dialog

    property Item dialogBase: null
    property int status: 0
    property string path: ""

    width: Units.dp(550)
    height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function chooseFile() {
        var chosen = appHelper.chooseFileToSave(qsTr("Save Project as QDPX archive"),
                                                qsTr("QDPX archives (*.QDPX *qdpx)"))
        if (chosen === "") {
            dialogBase.close()
            return
        }
        path = chosen.indexOf("file://") === 0 ? chosen.substring(7) : chosen
        // The archive is written with its extension, and the message names the file written.
        if (!/\.qdpx$/i.test(path))
            path += ".qdpx"
        statusLine.text = qsTr("Exporting...")
        status = 1
    }

    function runExport() {
        if (path === "") {
            statusLine.text = qsTr("Invalid file.")
            status = 2
            return
        }
        var exported = appHelper.exportQDPX(path)
        status = 2
        var message = exported ? qsTr("Exported successfully as %1").arg(path)
                               : qsTr("An error occurred while exporting QDPX structure.")
        statusLine.text = message
        CentralManager.showStatusMessage(message, 5000)
    }

    // The status line is drawn before the export holds the interface.
    onStatusChanged: if (status === 1) Qt.callLater(runExport)

    DialogInnerBackground {}

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: Units.dp(12)

        Text {
            objectName: "introduction"
            Layout.fillWidth: true
            text: qsTr("You are about to export a copy of your data using the QDPX exchange format to bring your project into another qualitative software package.")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }
        Text {
            objectName: "standardNote"
            Layout.fillWidth: true
            text: qsTr("All major features in Tessaro are supported in the standard, but the software importing your data might not support certain formatting, such as the colours of your codes, their position, and the way some source properties are handled. For more information see the webpage for the QDA-XML standard:")
                  .replace(/&/g, "&amp;").replace(/</g, "&lt;")
                  + "<br/><a href=\"" + appHelper.qdaStandardUrl + "\">" + appHelper.qdaStandardUrl + "</a>"
            textFormat: Text.StyledText
            linkColor: ApplicationStyle.orrange_button_color
            color: ApplicationStyle.dialog_text_color
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            onLinkActivated: appHelper.openUrl(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
        Text {
            id: statusLine

            objectName: "statusLine"
            Layout.fillWidth: true
            Layout.minimumHeight: Units.dp(20)
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }
        RowLayout {
            Layout.fillWidth: true

            StyledButton {
                objectName: "closeButton"
                visible: dialog.status !== 1
                text: dialog.status === 0 ? qsTr("Cancel") : qsTr("OK")
                onClicked: dialogBase.close()
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "saveButton"
                visible: dialog.status === 0
                text: qsTr("Save QDPX")
                onClicked: dialog.chooseFile()
            }
        }
    }
}
