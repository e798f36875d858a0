import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Saves the open project in the cloud under a new name (mode 1) or exports its sources (2) or
// its structure (3).
Item {
    id: dialog

    property Item dialogBase: null
    readonly property int mode: CentralManager.saveAsRemote
    property string errorText: ""

    width: Units.dp(550)
    height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function save() {
        if (nameField.text === "")
            return
        var result
        if (mode === 1)
            result = tpjFile.saveAsRemote(nameField.text)
        else if (mode === 2)
            result = tpjFile.exportTPJSources(nameField.text)
        else
            result = tpjFile.exportTPJStructure(nameField.text)
        if (result && result[0] === true) {
            dialogBase.close()
            return
        }
        errorText = result && result.length > 1 ? String(result[1]) : ""
    }

    Component.onCompleted: nameField.forceActiveFocus()

    DialogInnerBackground {}

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin

        Text {
            text: dialog.mode === 2 ? qsTr("Export Project (Sources Only)")
                                    : dialog.mode === 3 ? qsTr("Export Project (Structure Only)")
                                                        : qsTr("Save Project As")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }
        DialogLabel { text: qsTr("Save as:") }
        DialogTextField {
            id: nameField

            objectName: "nameField"
            Layout.fillWidth: true
            onAccepted: dialog.save()
        }
        Text {
            objectName: "errorLine"
            Layout.fillWidth: true
            text: dialog.errorText
            textFormat: Text.PlainText
            color: "red"
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialogBase.close()
            }
            StyledButton {
                objectName: "saveButton"
                enabled: nameField.text !== ""
                text: dialog.mode === 1 ? qsTr("Save and open") : qsTr("Export")
                onClicked: dialog.save()
            }
        }
    }
}
