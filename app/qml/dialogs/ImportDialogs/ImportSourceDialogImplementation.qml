import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Previews one source read from a file or from the clipboard as its question and answer pairs,
// and imports it. In the mode of structured questions the text is split at the two markers; in
// single-question mode it is one pair.
Item {
    id: dialog

    property var dialogBase: null
    readonly property bool fromClipboard: CentralManager.showImportDialog === 2
    readonly property bool singleQuestion: CentralManager.singleQuestionMode
    // PDF files are offered wherever the converter exists, which is everywhere but Android.
    readonly property bool pdfSupported: Qt.platform.os !== "android"
    readonly property int maxPreviewLength: 2000
    property bool readingFile: false
    property string fileUrl: ""
    property var items: []
    property string errorText: qsTr("No imported data to preview.")

    objectName: "importSourceDialog"
    width: dialogBase ? dialogBase.width * 0.75 : Units.dp(800)
    height: dialogBase ? dialogBase.height * 0.75 : Units.dp(600)

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    // The file's name without its extension: the URL cut before its last ".", then what follows
    // the last "/"; empty when the URL holds no ".".
    function titleOfUrl(url) {
        var text = String(url)
        var dot = text.lastIndexOf(".")
        if (dot < 0)
            return ""
        text = text.substring(0, dot)
        return text.substring(text.lastIndexOf("/") + 1)
    }

    function initialTitle() {
        return qsTr("Source %1").arg(idManager.maxSourceId() + 1)
    }

    // What the preview shows of a text: without the answers' body element and formatting tags,
    // cut to maxPreviewLength characters.
    function previewText(text) {
        var shown = String(text)
        shown = shown.replace(/^<body style="white-space: pre-wrap;">\s*/, "")
                     .replace(/\s*<\/body>\s*$/, "")
                     .replace(/<\/?[biu]>/g, "")
                     .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&")
        return shown.length > maxPreviewLength ? shown.substring(0, maxPreviewLength) + " [...]"
                                               : shown
    }

    function updateErrorLabel() {
        var pdfNote = qsTr("When importing PDF files, they must contain text. If no text is found, it may be because the PDF contained scanned images only.")
        if (readingFile && !fromClipboard)
            errorText = qsTr("Please wait. Reading file contents...")
        else if (!singleQuestion && fromClipboard)
            errorText = qsTr("The data in the clipboard did not contain any questions with answers for the given markers.<br><br><u>Copy new text and/or update the question and answer markers, and click the <i>Refresh</i> button</u>.")
        else if (!singleQuestion)
            errorText = qsTr("The selected file did not contain any questions with answers for the given markers.<br><br><u>Select a different file or update the question and answer markers, and click the <i>Refresh</i> button</u>.")
                        + "<br><br>" + pdfNote
        else if (fromClipboard)
            errorText = qsTr("The data in the clipboard did not contain any text.<br><br><u>Copy new text and click the <i>Refresh</i> button</u>.")
        else
            errorText = qsTr("The selected file did not contain any text.<br><br><u>Select a different file.</u>")
                        + "<br><br>" + pdfNote
    }

    function doPreview(url) {
        fileUrl = String(url)
        titleField.text = titleOfUrl(url)
        items = []
        readingFile = true
        updateErrorLabel()
        items = appHelper.importQuestions(url, questionMarkerField.text, answerMarkerField.text)
        readingFile = false
        updateErrorLabel()
    }

    function doPreviewFromClipboard() {
        items = []
        items = appHelper.importQuestionsFromClipboard(questionMarkerField.text,
                                                       answerMarkerField.text)
        updateErrorLabel()
    }

    function refresh() {
        if (fromClipboard) {
            doPreviewFromClipboard()
        } else if (fileUrl !== "") {
            var title = titleField.text
            doPreview(fileUrl)
            titleField.text = title
        }
    }

    function doImport() {
        appHelper.saveImportedQuestions(titleField.text.trim(), items)
        close()
    }

    function chooseFile() {
        var patterns = pdfSupported ? "(*.txt *.rtf *.docx *.pdf)" : "(*.txt *.rtf *.docx)"
        var url = appHelper.chooseFile(qsTr("Select File"), qsTr("Text files %1").arg(patterns))
        if (url !== "")
            doPreview(url)
    }

    Component.onCompleted: {
        titleField.text = initialTitle()
        if (fromClipboard)
            doPreviewFromClipboard()
    }

    DialogInnerBackground {}

    ColumnLayout {
        id: panel

        objectName: "importPanel"
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin
        enabled: !dialog.readingFile

        Text {
            text: qsTr("Import Source")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 3
            rowSpacing: ApplicationStyle.default_margin
            columnSpacing: ApplicationStyle.default_margin

            DialogLabel {
                visible: !dialog.fromClipboard
                text: qsTr("File:")
            }
            DialogTextField {
                objectName: "fileField"
                Layout.fillWidth: true
                visible: !dialog.fromClipboard
                readOnly: true
                text: dialog.fileUrl
            }
            StyledButton {
                objectName: "selectFileButton"
                visible: !dialog.fromClipboard
                text: qsTr("Select File")
                onClicked: dialog.chooseFile()
            }

            DialogLabel { text: qsTr("Source Title:") }
            DialogTextField {
                id: titleField

                objectName: "titleField"
                Layout.fillWidth: true
                Layout.columnSpan: 2
                placeholderText: qsTr("(Mandatory)")
                clearIfWhitespaceOnlyOnEditingFinished: true
            }

            DialogLabel {
                visible: !dialog.singleQuestion
                text: qsTr("Question Marker:")
            }
            DialogTextField {
                id: questionMarkerField

                objectName: "questionMarkerField"
                Layout.fillWidth: true
                Layout.columnSpan: 2
                visible: !dialog.singleQuestion
                text: qsTr("Question:")
                placeholderText: qsTr("(Mandatory)")
                clearIfWhitespaceOnlyOnEditingFinished: true
            }

            DialogLabel {
                visible: !dialog.singleQuestion
                text: qsTr("Answer Marker:")
            }
            DialogTextField {
                id: answerMarkerField

                objectName: "answerMarkerField"
                Layout.fillWidth: true
                Layout.columnSpan: 2
                visible: !dialog.singleQuestion
                text: qsTr("Answer:")
                placeholderText: qsTr("(Mandatory)")
                clearIfWhitespaceOnlyOnEditingFinished: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Units.dp(200)
            color: ApplicationStyle.textfield_background_color
            radius: Units.dp(5)

            ListView {
                id: previewList

                objectName: "previewList"
                anchors.fill: parent
                anchors.margins: Units.dp(6)
                clip: true
                model: dialog.items
                delegate: Column {
                    id: entry

                    property bool expanded: false

                    objectName: "previewEntry" + index
                    width: previewList.width
                    spacing: Units.dp(4)

                    Item {
                        width: parent.width
                        height: Math.max(questionIcon.height, questionText.implicitHeight)
                                + Units.dp(8)

                        Image {
                            id: questionIcon

                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: Units.dp(32)
                            height: Units.dp(32)
                            source: "qrc:///qml/images/list_item_question.png"
                        }
                        Text {
                            id: questionText

                            objectName: "previewQuestion" + index
                            anchors.left: questionIcon.right
                            anchors.leftMargin: Units.dp(8)
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialog.previewText(modelData.question)
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.bold: true
                            font.pixelSize: Units.dp(16)
                            color: ApplicationStyle.default_text_color
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: entry.expanded = !entry.expanded
                        }
                    }
                    Text {
                        objectName: "previewAnswer" + index
                        x: Units.dp(40)
                        width: parent.width - x
                        visible: entry.expanded
                        text: dialog.previewText(modelData.answer)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: ApplicationStyle.dialog_text_font_size
                        color: ApplicationStyle.default_text_color
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: "white"
                        opacity: 0.5
                    }
                }
            }

            Text {
                objectName: "errorLabel"
                anchors.centerIn: parent
                width: parent.width - 2 * ApplicationStyle.default_dialog_margin
                visible: previewList.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: dialog.errorText
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            StyledButton {
                objectName: "refreshButton"
                text: qsTr("Refresh")
                onClicked: dialog.refresh()
            }
            StyledButton {
                objectName: "importButton"
                text: qsTr("Import")
                onClicked: dialog.doImport()
            }
        }
    }
}
