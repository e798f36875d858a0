import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Asks for one value; the validator of the central manager's prompt data judges each change.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property var promptData: CentralManager.promptDialogData
    property var verdict: ({ error: false, message: "" })
    readonly property bool valid: !verdict.error && valueField.text !== ""

    width: Units.dp(550)
    height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function judge(text) {
        var validator = promptData && typeof promptData.validator === "function" ? promptData.validator : null
        var result = validator ? validator(text) : null
        verdict = { error: result ? result.error === true : false,
                    message: result && result.message !== undefined ? String(result.message) : "" }
    }

    function accept() {
        if (!valid)
            return
        CentralManager.promptDialogAccepted(valueField.text, promptData)
        dialogBase.close()
    }

    Component.onCompleted: {
        judge("")
        valueField.forceActiveFocus()
    }

    DialogInnerBackground {}

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin

        Text {
            text: qsTr("Enter Value")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }
        DialogLabel { text: qsTr("Value:") }
        DialogTextField {
            id: valueField

            objectName: "valueField"
            Layout.fillWidth: true
            onTextChanged: dialog.judge(text)
            onAccepted: dialog.accept()
        }
        Text {
            objectName: "validatorMessage"
            Layout.fillWidth: true
            text: dialog.verdict.message
            textFormat: Text.PlainText
            color: dialog.verdict.error ? "red" : ApplicationStyle.source_text_color
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: {
                    CentralManager.promptDialogCancelled(dialog.promptData)
                    dialogBase.close()
                }
            }
            StyledButton {
                objectName: "okButton"
                enabled: dialog.valid
                text: qsTr("OK")
                onClicked: dialog.accept()
            }
        }
    }
}
