import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import Tessaro 1.4
import "../../Components"
import "../../controls"
import "../../controls/Buttons"
import ".."

// The properties and their values side by side: renames, the two flags of a property, deletes
// and new values. Its Undo reaches back only to the step at which it was opened.
Rectangle {
    id: dialog

    property var dialogBase: null
    // The undo manager's index when the dialog was built: Undo stops there.
    property int undoBound: -1
    property bool undoUsed: false
    readonly property int selectedKeyId: keyList.currentItem ? keyList.currentItem.rowKeyId : -1
    readonly property alias keyModel: keyModel
    readonly property alias valueModel: valueModel

    objectName: "metadataEditorDialog"
    width: Math.min((dialogBase ? dialogBase.width : Units.dp(820)) * 0.8, Units.dp(650))
    height: (dialogBase ? dialogBase.height : Units.dp(700)) * 0.75
    color: ApplicationStyle.dialog_background_color

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    // Hands the key on with the trimmed name and both flags unless the new name is empty or taken;
    // a refused rename puts the stored name back when restoreName is set.
    function updateKey(keyId, field, multipleChoice, alphabetical, restoreName) {
        var key = keyModel.findKeyWithId(keyId)
        if (key.keyId <= 0)
            return
        var name = field.text.trim()
        if (name !== key.key && (name === "" || keyModel.hasKey(name))) {
            if (restoreName)
                field.text = key.key
            return
        }
        key.key = name
        key.multipleChoice = multipleChoice
        key.sortValuesAlphabetically = alphabetical
        undoManager.updateMetadataKey(key)
    }

    // Hands the value on with the trimmed text unless it is empty or the key has it already; a
    // refused change puts the stored text back.
    function updateValue(valueId, field) {
        var value = valueModel.findValueWithId(valueId)
        if (value.valueId <= 0)
            return
        var stored = String(value.value)
        var text = field.text.trim()
        if (text !== stored && (text === "" || valueModel.hasValue(text))) {
            field.text = stored
            return
        }
        value.value = text
        undoManager.updateMetadataValue(value)
    }

    function addValue() {
        if (keyList.currentIndex < 0)
            return
        var key = keyModel.get(keyList.currentIndex)
        CentralManager.promptDialogData = {
            id: "__addMetadataValue",
            keyId: key.keyId,
            validator: function (text) {
                return valueModel.hasValue(text) ? { error: true, message: qsTr("Value already exists!") }
                                                 : { error: false, message: "" }
            }
        }
    }

    Component.onCompleted: undoBound = undoManager.index

    Connections {
        target: CentralManager
        function onPromptDialogAccepted(value, data) {
            if (!data || data.id !== "__addMetadataValue")
                return
            var added = instantiator.sourceMetadataValue()
            added.keyId = data.keyId
            added.value = value
            undoManager.addMetadataValue(added)
        }
    }

    MetadataKeyModel {
        id: keyModel

        sortType: MetadataKeyModel.SortAlphaNumericAscending
    }
    MetadataValueModel {
        id: valueModel

        keyId: dialog.selectedKeyId
        sortAlphabetically: keyList.currentItem ? keyList.currentItem.alphabetical : false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            Layout.fillWidth: true
            text: qsTr("Edit Properties and Values")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true

            StyledButton {
                objectName: "undoButton"
                text: qsTr("Undo")
                color: "#D9A411"
                enabled: undoManager.canUndo && undoManager.index > dialog.undoBound
                onClicked: {
                    dialog.undoUsed = true
                    undoManager.undo()
                }
            }
            StyledButton {
                objectName: "redoButton"
                text: qsTr("Redo")
                color: "#D9A411"
                enabled: undoManager.canRedo && dialog.undoUsed
                onClicked: undoManager.redo()
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "addValueButton"
                text: qsTr("Add Value")
                visible: dialog.selectedKeyId > 0
                onClicked: dialog.addValue()
            }
            StyledButton {
                objectName: "newPropertyButton"
                text: qsTr("New Property and Value")
                onClicked: CentralManager.showInlineMetadataKeyValueEditor = 2
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: ApplicationStyle.default_margin

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Units.dp(400)
                radius: Units.dp(2)
                color: ApplicationStyle.textfield_background_color

                ListView {
                    id: keyList

                    objectName: "keyList"
                    anchors.fill: parent
                    anchors.margins: Units.dp(4)
                    clip: true
                    currentIndex: -1
                    model: keyModel
                    highlightMoveDuration: 0
                    highlight: Rectangle {
                        color: ApplicationStyle.dialog_highlight_color
                        radius: 2
                    }
                    delegate: keyRow
                }
                Text {
                    objectName: "noKeys"
                    anchors.centerIn: parent
                    visible: keyList.count === 0
                    text: qsTr("No Properties to Display")
                    textFormat: Text.PlainText
                    color: ApplicationStyle.dialog_text_color_alternative
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Units.dp(400)
                radius: Units.dp(2)
                color: ApplicationStyle.textfield_background_color

                ListView {
                    id: valueList

                    objectName: "valueList"
                    anchors.fill: parent
                    anchors.margins: Units.dp(4)
                    clip: true
                    currentIndex: -1
                    model: valueModel
                    highlightMoveDuration: 0
                    highlight: Rectangle {
                        color: ApplicationStyle.dialog_highlight_color
                        radius: 2
                    }
                    delegate: valueRow
                }
                Text {
                    objectName: "noValues"
                    anchors.centerIn: parent
                    width: parent.width - Units.dp(10)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: valueList.count === 0
                    text: dialog.selectedKeyId > 0 ? qsTr("No Properties to Display")
                                                   : qsTr("Select a Property to Display Values")
                    textFormat: Text.PlainText
                    color: ApplicationStyle.dialog_text_color_alternative
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: qsTr("You can edit names of properties and values by clicking on their names and confirming by pressing Enter.")
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color_alternative
                font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            StyledButton {
                objectName: "closeButton"
                text: qsTr("Close")
                onClicked: dialog.close()
            }
        }
    }

    // The line under a row: not under the last, the current one and the one above it.
    Component {
        id: rowSeparator

        Rectangle {
            height: 1
            color: "black"
            opacity: 0.1
        }
    }

    Component {
        id: keyRow

        Item {
            id: row

            readonly property bool current: ListView.isCurrentItem
            readonly property int rowKeyId: model.keyId
            readonly property bool alphabetical: model.sortValuesAlphabetically === true
            readonly property string storedName: model.key !== undefined ? String(model.key) : ""
            readonly property bool storedMultiple: model.multipleChoice === true
            readonly property bool separated: index < ListView.view.count - 1 && !current
                                              && index !== ListView.view.currentIndex - 1

            objectName: "keyRow_" + storedName
            width: ListView.view.width
            height: rowColumn.implicitHeight + Units.dp(10)

            onStoredNameChanged: nameField.text = storedName
            onStoredMultipleChanged: multipleSwitch.checked = storedMultiple
            onAlphabeticalChanged: alphabeticalSwitch.checked = alphabetical

            MouseArea {
                anchors.fill: parent
                cursorShape: row.current ? Qt.ArrowCursor : Qt.PointingHandCursor
                onClicked: row.ListView.view.currentIndex = index
            }

            ColumnLayout {
                id: rowColumn

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Units.dp(4)

                RowLayout {
                    Layout.fillWidth: true

                    TextInput {
                        id: nameField

                        objectName: "nameField"
                        Layout.fillWidth: true
                        enabled: row.current
                        text: row.storedName
                        clip: true
                        font.pixelSize: Units.dp(18)
                        color: text === row.storedName ? ApplicationStyle.dialog_text_color_alternative
                                                       : ApplicationStyle.orrange_button_color
                        onEditingFinished: dialog.updateKey(row.rowKeyId, nameField, multipleSwitch.checked,
                                                            alphabeticalSwitch.checked, true)
                    }
                    IconButton {
                        objectName: "deleteKeyButton"
                        enabled: row.current
                        iconSource: "qrc:///qml/images/delete.png"
                        onClicked: undoManager.deleteMetadataKey(row.rowKeyId)
                    }
                }
                RowLayout {
                    Switch {
                        id: multipleSwitch

                        objectName: "multipleSwitch"
                        enabled: row.current
                        checked: row.storedMultiple
                        style: ApplicationStyle.switch_style
                        onCheckedChanged: {
                            if (checked !== row.storedMultiple)
                                dialog.updateKey(row.rowKeyId, nameField, checked, alphabeticalSwitch.checked, false)
                        }
                    }
                    Text {
                        text: qsTr("Multiple Choice")
                        textFormat: Text.PlainText
                        color: ApplicationStyle.dialog_text_color_alternative
                        font.pixelSize: Units.dp(12)
                    }
                    Switch {
                        id: alphabeticalSwitch

                        objectName: "alphabeticalSwitch"
                        enabled: row.current
                        checked: row.alphabetical
                        style: ApplicationStyle.switch_style
                        onCheckedChanged: {
                            if (checked !== row.alphabetical)
                                dialog.updateKey(row.rowKeyId, nameField, multipleSwitch.checked, checked, false)
                        }
                    }
                    Text {
                        text: qsTr("A-Z")
                        textFormat: Text.PlainText
                        color: ApplicationStyle.dialog_text_color_alternative
                        font.pixelSize: Units.dp(12)
                    }
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                sourceComponent: rowSeparator
                opacity: row.separated ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }
        }
    }

    Component {
        id: valueRow

        Item {
            id: row

            readonly property bool current: ListView.isCurrentItem
            readonly property int rowValueId: model.valueId
            readonly property string storedText: model.value !== undefined ? String(model.value) : ""
            readonly property bool separated: index < ListView.view.count - 1 && !current
                                              && index !== ListView.view.currentIndex - 1

            objectName: "valueRow_" + storedText
            width: ListView.view.width
            height: valueLine.implicitHeight + Units.dp(10)

            onStoredTextChanged: valueField.text = storedText

            MouseArea {
                anchors.fill: parent
                cursorShape: row.current ? Qt.ArrowCursor : Qt.PointingHandCursor
                onClicked: row.ListView.view.currentIndex = index
            }

            RowLayout {
                id: valueLine

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Units.dp(4)

                TextInput {
                    id: valueField

                    objectName: "valueField"
                    Layout.fillWidth: true
                    enabled: row.current
                    text: row.storedText
                    clip: true
                    font.pixelSize: Units.dp(18)
                    color: text === row.storedText ? ApplicationStyle.dialog_text_color_alternative
                                                   : ApplicationStyle.orrange_button_color
                    onEditingFinished: dialog.updateValue(row.rowValueId, valueField)
                }
                IconButton {
                    objectName: "deleteValueButton"
                    enabled: row.current
                    iconSource: "qrc:///qml/images/delete.png"
                    onClicked: undoManager.deleteMetadataValue(row.rowValueId)
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                sourceComponent: rowSeparator
                opacity: row.separated ? 1 : 0

                Behavior on opacity {
                    NumberAnimation { duration: 150 }
                }
            }
        }
    }
}
