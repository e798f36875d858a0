import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import Tessaro 1.4
import "../../Components"
import "../../controls"
import "../../controls/Buttons"
import "../../controls/ComboBoxes"
import "../../controls/Dialogs"
import ".."

// A property with one value, or in the second mode with one of the predefined sets of values,
// in one step. The first mode also gives the current source the value.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property int mode: CentralManager.showInlineMetadataKeyValueEditor
    readonly property bool predefined: mode === 2 && setSwitch.checked
    readonly property string propertyName: propertyField.text.trim()
    readonly property string valueText: valueField.text.trim()
    readonly property var predefinedSets: [
        { text: qsTr("Yes / No"), values: [qsTr("Yes"), qsTr("No")] },
        { text: qsTr("True / False"), values: [qsTr("True"), qsTr("False")] },
        { text: qsTr("1 - 10"), values: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10"] },
        { text: qsTr("(Strongly) Agree - (Strongly) Disagree"),
          values: [qsTr("Strongly Agree"), qsTr("Agree"), qsTr("Not Sure"), qsTr("Disagree"),
                   qsTr("Strongly Disagree")] }
    ]
    // Whether the named property has the value already (only while the value field is shown).
    readonly property bool valueExists: !predefined && valueModel.keyId > 0 && valueText !== ""
                                        && dialog.valueRevision >= 0 && valueModel.hasValue(valueText)
    readonly property bool valid: !valueExists && propertyName !== "" && (predefined || valueText !== "")

    // Count the changes of the key and the value list, so that the lookups on them are made again.
    property int keyRevision: 0
    property int valueRevision: 0

    objectName: "metadataInlineDialog"
    width: Units.dp(550)
    height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    function accept() {
        if (propertyName === "" || (!predefined && valueText === "")) {
            close()
            return
        }
        if (predefined)
            undoManager.addMetadataKeyAndValues(propertyName, predefinedSets[setBox.currentIndex].values)
        else if (mode === 2)
            undoManager.addMetadataKeyAndValue(propertyName, valueText)
        else
            undoManager.addMetadataKeyAndValue(propertyName, valueText, CentralManager.currentSourceId)
        close()
    }

    Component.onCompleted: propertyField.forceActiveFocus()

    MetadataKeyModel {
        id: keyModel

        sortType: MetadataKeyModel.SortAlphaNumericAscending
    }
    MetadataValueModel {
        id: valueModel

        // The values of the key named exactly so; none while no key has the name.
        keyId: dialog.keyRevision >= 0 ? keyModel.findKeyId(dialog.propertyName) : -1
    }

    Connections {
        target: keyModel
        function onRowsInserted() { dialog.keyRevision++ }
        function onRowsRemoved() { dialog.keyRevision++ }
        function onModelReset() { dialog.keyRevision++ }
        function onDataChanged() { dialog.keyRevision++ }
    }
    Connections {
        target: valueModel
        function onRowsInserted() { dialog.valueRevision++ }
        function onRowsRemoved() { dialog.valueRevision++ }
        function onModelReset() { dialog.valueRevision++ }
        function onDataChanged() { dialog.valueRevision++ }
    }

    DialogInnerBackground {}

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin

        Text {
            text: qsTr("Quick Property Editor")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }
        DialogLabel { text: qsTr("Property:") }
        DialogTextField {
            id: propertyField

            objectName: "propertyField"
            Layout.fillWidth: true
            onAccepted: {
                if (valueField.visible)
                    valueField.forceActiveFocus()
                else
                    setBox.forceActiveFocus()
            }
        }
        RowLayout {
            visible: dialog.mode === 2

            Switch {
                id: setSwitch

                objectName: "setSwitch"
                style: ApplicationStyle.switch_style
            }
            DialogLabel { text: qsTr("Select predefined set of values.") }
        }
        DialogLabel { text: dialog.predefined ? qsTr("Predefined:") : qsTr("Value:") }
        DialogTextField {
            id: valueField

            objectName: "valueField"
            Layout.fillWidth: true
            visible: !dialog.predefined
            onAccepted: {
                if (dialog.valid)
                    dialog.accept()
            }
        }
        WhiteComboBox {
            id: setBox

            objectName: "setBox"
            Layout.fillWidth: true
            visible: dialog.predefined
            model: dialog.predefinedSets
            textRole: "text"
        }
        Text {
            objectName: "errorLabel"
            Layout.fillWidth: true
            text: dialog.valueExists ? qsTr("Value already exists!") : ""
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
                onClicked: dialog.close()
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
