import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.15
import Tessaro 1.4
import "../Components"
import "../controls"
import "../controls/Buttons"
import "../controls/ComboBoxes"

// The properties of the current source: its icon and title, and per key the values it holds as
// tags with a drop-down to add one. Every change goes to the undo manager.
FocusScope {
    id: panel

    readonly property int sourceId: CentralManager.currentSourceId
    property var source: null
    readonly property string sourceIcon: source && source.icon ? String(source.icon) : "md_generic"
    readonly property string iconHint: qsTr("Click to change the icon for the selected source.")
    readonly property alias keyModel: keyModel
    readonly property alias iconMenu: iconMenu

    objectName: "metadataPanelRoot"

    function refreshSource() {
        var found = sourceId > 0 ? tpjFile.source(sourceId) : null
        source = found && found.sourceId > 0 ? found : null
        titleField.text = source ? String(source.title) : ""
    }

    function keyIcon(multipleChoice) {
        return "qrc:///qml/images/" + (multipleChoice ? "metadata_key_multi" : "metadata_key_one")
                + (CentralManager.darkTheme ? "" : "_light") + ".png"
    }

    onSourceIdChanged: refreshSource()
    Component.onCompleted: refreshSource()

    Connections {
        target: tpjFile.getSourceModel()
        function onModelUpdated(model) {
            if (model && model.sourceId === panel.sourceId)
                panel.refreshSource()
        }
    }

    Connections {
        target: CentralManager
        function onPromptDialogAccepted(value, data) {
            if (data && data.id === "__newMetadataValue")
                undoManager.addMetadataKeyAndValue(data.key, value, data.sourceId)
        }
    }

    MetadataKeyModel {
        id: keyModel
    }

    Menu {
        id: iconMenu

        objectName: "iconMenu"

        Instantiator {
            model: [
                { text: qsTr("Generic"), icon: "md_generic" },
                { text: qsTr("Male"), icon: "md_male" },
                { text: qsTr("Female"), icon: "md_female" }
            ]
            delegate: MenuItem {
                objectName: "iconMenu_" + modelData.icon
                text: modelData.text
                iconSource: "qrc:///qml/images/" + modelData.icon + ".png"
                checkable: true
                checked: panel.sourceIcon === modelData.icon
                enabled: !checked && CentralManager.canMutate
                onTriggered: {
                    // A checkable item checks itself when triggered; the source's icon decides.
                    checked = Qt.binding(function () { return panel.sourceIcon === modelData.icon })
                    undoManager.updateSourceIcon(panel.sourceId, modelData.icon)
                }
            }
            onObjectAdded: iconMenu.insertItem(index, object)
            onObjectRemoved: iconMenu.removeItem(object)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_margin
        spacing: ApplicationStyle.default_margin

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            IconButton {
                objectName: "closeButton"
                iconSource: "qrc:///qml/images/delete.png"
                onClicked: CentralManager.showMetadataPanel = false
            }
            IconButton {
                id: iconButton

                objectName: "sourceIconButton"
                size: Units.dp(26)
                iconSource: "qrc:///qml/images/" + panel.sourceIcon + ".png"
                onClicked: iconMenu.popup()
                onHoveredChanged: {
                    if (hovered)
                        CentralManager.showStatusMessage(panel.iconHint, 5000)
                    else
                        CentralManager.dismissStatusMessage(panel.iconHint)
                }
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Source Properties")
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
                font.pixelSize: Units.dp(25)
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "overviewButton"
                iconSource: "qrc:///qml/images/icon_metadata_overview.png"
                tooltip: qsTr("Properties Overview")
                onClicked: CentralManager.showMetadataOverviewPanel = true
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2

            Text {
                text: qsTr("Title:")
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }
            StyledTextField {
                id: titleField

                objectName: "titleField"
                Layout.fillWidth: true
                enabled: CentralManager.canMutate
                onEditingFinished: {
                    if (panel.source)
                        undoManager.updateSourceTitle(panel.sourceId, text.trim())
                }
            }
            Text {
                text: qsTr("Order:")
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }
            WhiteComboBox {
                id: orderBox

                objectName: "orderBox"
                Layout.fillWidth: true
                tooltip: qsTr("Change sort order of property keys.")
                model: keyModel.getSortTypesDropDown()
                textRole: "name"
                onCurrentIndexChanged: {
                    if (currentIndex >= 0 && model && currentIndex < model.length)
                        keyModel.sortType = model[currentIndex].value
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: Units.dp(1)
            color: "white"
            opacity: 0.5
        }

        ListView {
            id: keyList

            objectName: "keyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Units.dp(25)
            clip: true
            model: keyModel
            delegate: keyRow
        }

        RowLayout {
            Layout.fillWidth: true

            StyledButton {
                objectName: "quickAddButton"
                text: "+"
                tooltip: qsTr("Quickly add a new property.")
                enabled: CentralManager.canMutate
                onClicked: CentralManager.showInlineMetadataKeyValueEditor = 1
            }
            StyledButton {
                objectName: "editorButton"
                Layout.fillWidth: true
                text: qsTr("Properties and Values Editor")
                enabled: CentralManager.canMutate
                onClicked: CentralManager.showMetadataEditor = true
            }
        }
    }

    Component {
        id: keyRow

        GridLayout {
            id: row

            readonly property int rowKeyId: model.keyId !== undefined && model.keyId > 0 ? model.keyId : -1
            readonly property string keyName: model.key !== undefined ? String(model.key) : ""

            objectName: "keyRow_" + keyName
            width: ListView.view.width
            columns: 4
            columnSpacing: Units.dp(6)

            MetadataValueModel {
                id: valueModel

                keyId: row.rowKeyId
                sortAlphabetically: model.sortValuesAlphabetically === true
            }
            SourceMetadataValueComboBoxModelProxy {
                id: valueChoices

                sourceModel: valueModel
            }
            SourceMetadataModel {
                id: links

                sourceId: CentralManager.currentSourceId
                keyId: row.rowKeyId
            }

            Image {
                objectName: "keyIcon"
                Layout.preferredWidth: Units.dp(24)
                Layout.preferredHeight: Units.dp(24)
                sourceSize: Qt.size(Units.dp(24), Units.dp(24))
                fillMode: Image.PreserveAspectFit
                source: panel.keyIcon(model.multipleChoice === true)
            }
            Text {
                objectName: "keyName"
                Layout.fillWidth: true
                text: row.keyName
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
                font.pixelSize: Units.dp(16)
                elide: Text.ElideRight
            }
            OrderedComboBox {
                id: valueBox

                property string tooltip: qsTr("Select, change or add a new value.")

                objectName: "valueBox"
                Layout.preferredWidth: Units.dp(28)
                Layout.preferredHeight: Units.dp(28)
                enabled: CentralManager.canMutate
                model: valueChoices
                textRole: "value"
                currentIndex: -1
                onHoveredChanged: CentralManager.onButtonHoverChanged(valueBox)
                // Reset after the drop-down has announced the activation.
                onCurrentIndexChanged: {
                    if (currentIndex !== -1)
                        Qt.callLater(function () { valueBox.currentIndex = -1 })
                }
                onActivated: {
                    if (index === 0) {
                        CentralManager.promptDialogData = { id: "__newMetadataValue", key: row.keyName,
                                                            sourceId: CentralManager.currentSourceId }
                    } else if (index > 0) {
                        var entry = valueChoices.get(index)
                        undoManager.addMetadata(entry.keyId, entry.valueId, CentralManager.currentSourceId)
                    }
                }
                style: ComboBoxStyle {
                    background: Image {
                        source: "qrc:///qml/images/dropdown.png"
                        sourceSize: Qt.size(Units.dp(28), Units.dp(28))
                        fillMode: Image.PreserveAspectFit
                        opacity: control.enabled ? 1 : 0.5
                    }
                    label: Item {}
                }
            }
            IconButton {
                objectName: "clearButton"
                iconSource: "qrc:///qml/images/delete.png"
                text: qsTr("Clear this property's value.")
                enabled: CentralManager.canMutate
                onClicked: undoManager.deleteMetadata(row.rowKeyId, tpjFile.source(CentralManager.currentSourceId))
            }

            Item {
                objectName: "tagField"
                Layout.columnSpan: 4
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(Units.dp(28), tags.implicitHeight)

                Text {
                    objectName: "noValues"
                    anchors.centerIn: parent
                    visible: tagRepeater.count === 0
                    text: qsTr("No Values Associated")
                    textFormat: Text.PlainText
                    color: "grey"
                    font.pixelSize: ApplicationStyle.label_font_size
                }
                Flow {
                    id: tags

                    width: parent.width
                    spacing: Units.dp(4)

                    Repeater {
                        id: tagRepeater

                        model: links
                        delegate: Rectangle {
                            id: tag

                            readonly property real room: tags.width - deleteTag.width - Units.dp(14)

                            objectName: "tag_" + String(model.value)
                            radius: 5
                            color: "#dcdcdc"
                            width: Math.min(tags.width, tagText.implicitWidth + deleteTag.width + Units.dp(14))
                            height: Math.max(tagText.implicitHeight, deleteTag.height) + Units.dp(6)

                            Text {
                                id: tagText

                                x: Units.dp(5)
                                width: Math.min(implicitWidth, tag.room)
                                anchors.verticalCenter: parent.verticalCenter
                                text: model.value !== undefined ? String(model.value) : ""
                                textFormat: Text.PlainText
                                color: "#012a55"
                                wrapMode: Text.Wrap
                                font.pixelSize: ApplicationStyle.label_font_size
                            }
                            // A plain image with a mouse area: tags are built anew for every
                            // source shown, so they stay light.
                            Image {
                                id: deleteTag

                                objectName: "tagDelete"
                                width: Units.dp(16)
                                height: Units.dp(16)
                                anchors.right: parent.right
                                anchors.rightMargin: Units.dp(4)
                                anchors.verticalCenter: parent.verticalCenter
                                sourceSize: Qt.size(Units.dp(16), Units.dp(16))
                                source: "qrc:///qml/images/list_item_delete.png"
                                enabled: CentralManager.canMutate
                                opacity: !enabled ? 0.5 : (tagMouse.containsMouse ? 0.8 : 1)

                                MouseArea {
                                    id: tagMouse

                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: undoManager.deleteMetadata(model.metadataId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
