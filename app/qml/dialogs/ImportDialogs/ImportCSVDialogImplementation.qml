import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../../Components"
import "../../controls/Buttons"
import "../../controls/ComboBoxes"
import "../../controls/Dialogs"

// Imports one source per data row of a CSV file: the user chooses the file and, for each of its
// columns, whether it holds a question's answers, a property's values, the title, or nothing.
Rectangle {
    id: dialog

    property var dialogBase: null
    // Whether a file was chosen; the empty list then says that it held nothing to import.
    property bool fileChosen: false
    // Set once Import was pressed: the file stays as it is from then on.
    property bool importPressed: false
    readonly property var columnTypes: csvModel.columnTypeDropDownModel()

    function shortened(text) {
        return text.length > 100 ? text.substring(0, 100) + " [...]" : text
    }

    function chooseFile() {
        var url = appHelper.chooseFileToOpen(qsTr("Select File"), qsTr("CSV files %1").arg("(*.csv)"))
        if (String(url) === "")
            return
        fileField.text = String(url)
        fileChosen = true
        csvModel.openFile(url)
    }

    function startImport() {
        importPressed = true
        if (!csvModel.canImport(true))
            return
        undoManager.importSourcesFromCSV(csvModel)
        close()
    }

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    objectName: "csvImportDialog"
    width: Units.dp(700)
    height: column.height + 2 * ApplicationStyle.default_dialog_margin
    color: ApplicationStyle.dialog_background_color

    TransposedCSVImportModel {
        id: csvModel
    }

    Connections {
        target: typeof appHelper !== "undefined" ? appHelper : null
        ignoreUnknownSignals: true

        function onCsvImportProgress(record, of, progress, finished) {
            progressBar.value = progress
        }
    }

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            width: parent.width
            text: qsTr("Import Sources From CSV")
            wrapMode: Text.Wrap
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        Row {
            width: parent.width
            spacing: ApplicationStyle.default_margin

            DialogLabel {
                id: fileLabel

                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("File:")
            }
            DialogTextField {
                id: fileField

                objectName: "csvFileField"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - fileLabel.width - selectButton.width
                       - 2 * ApplicationStyle.default_margin
                readOnly: true
            }
            StyledButton {
                id: selectButton

                objectName: "selectFileButton"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Select File")
                enabled: !dialog.importPressed
                onClicked: dialog.chooseFile()
            }
        }

        Rectangle {
            width: parent.width
            height: Units.dp(300)
            color: Qt.darker(ApplicationStyle.dialog_background_color, 1.25)

            ListView {
                id: columnList

                objectName: "csvColumnList"
                anchors.fill: parent
                anchors.margins: Units.dp(8)
                clip: true
                spacing: Units.dp(4)
                model: csvModel
                delegate: Item {
                    readonly property int rowIndex: index

                    objectName: "csvColumn" + index
                    width: columnList.width
                    height: Units.dp(30)

                    Text {
                        objectName: "columnName"
                        anchors.left: parent.left
                        anchors.right: typeBox.left
                        anchors.rightMargin: ApplicationStyle.default_margin
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.shortened(columnName)
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: ApplicationStyle.default_text_color
                        font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                    }
                    WhiteComboBox {
                        id: typeBox

                        objectName: "columnTypeBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.dp(160)
                        model: dialog.columnTypes
                        textRole: "name"
                        activeFocusOnPress: true
                        Component.onCompleted: currentIndex = csvModel.columnTypeDropDownIndex(columnType)
                        onActivated: csvModel.setSectionType(rowIndex, dialog.columnTypes[index].value)
                    }
                }
            }

            Text {
                objectName: "emptyListText"
                anchors.centerIn: parent
                visible: columnList.count === 0
                text: dialog.fileChosen ? qsTr("The selected file did not contain any relevant data.")
                                        : qsTr("No imported data to preview.")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        Item {
            width: parent.width
            height: Math.max(cancelButton.height, progressBar.height)

            StyledButton {
                id: cancelButton

                objectName: "cancelButton"
                anchors.left: parent.left
                visible: !progressBar.visible
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            DialogLabel {
                objectName: "sourcesCountText"
                anchors.centerIn: parent
                visible: !progressBar.visible
                text: qsTr("Sources to import: %1").arg(csvModel.sourcesCount)
            }
            StyledButton {
                objectName: "importButton"
                anchors.right: parent.right
                visible: !progressBar.visible
                enabled: csvModel.sourcesCount > 0
                text: qsTr("Import")
                onClicked: dialog.startImport()
            }
            ProgressBar {
                id: progressBar

                objectName: "csvImportProgress"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                minimumValue: 0
                maximumValue: 100
                value: 0
                visible: value > 0 && value < 100
                style: ApplicationStyle.progress_bar_style

                Behavior on value {
                    NumberAnimation { duration: 500; easing.type: Easing.Linear }
                }
            }
        }
    }
}
