import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"

// The properties of one motif: title, description, colour and its groups. The group switches act
// at once, each a step of its own on the undo stack; Save stores title, description and colour on
// the motif as it stands then, so a move made meanwhile is kept.
Rectangle {
    id: dialog

    property var dialogBase: null
    property var dataSource: tpjFile.motif(CentralManager.showPreferencesDialogForMotif)
    property var editedGroups: []
    property var initialGroups: dataSource ? tpjFile.getAssociatedGroups(dataSource.motifId) : []
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : -1
    readonly property alias colorValue: swatch.color

    function save() {
        var motif = tpjFile.motif(motifId)
        if (motif && motif.motifId > 0) {
            motif.color = swatch.color
            motif.title = titleField.text.trim()
            motif.description = descriptionArea.text.trim()
            undoManager.updateMotif(motif, editedGroups)
        }
        close()
    }

    function close() {
        dataSource = null
        if (dialogBase)
            dialogBase.close()
    }

    function setGroup(groupId, member) {
        if (motifId < 1)
            return
        if (member)
            undoManager.addMotifGroup(motifId, groupId)
        else
            undoManager.deleteMotifGroup(motifId, groupId)
    }

    // Whether the motif is in the group as the session lists it now; the count of the group's
    // motifs is named so that a row reads it again whenever the group's links change.
    function isLinked(groupId, associatedMotifsCount) {
        return motifId > 0 && tpjFile.getAssociatedGroups(motifId).indexOf(groupId) >= 0
    }

    objectName: "motifPreferencesDialog"
    width: Math.min((dialogBase ? dialogBase.width : Units.dp(820)) * 0.75, Units.dp(620))
    // Three quarters of the window, but never so low that the groups list gets less than its
    // 200 dp or the buttons leave the dialog.
    height: Math.max((dialogBase ? dialogBase.height : Units.dp(700)) * 0.75,
                     column.fixedHeight + Units.dp(200) + 2 * ApplicationStyle.default_dialog_margin)
    color: ApplicationStyle.dialog_background_color

    Keys.onReturnPressed: save()
    Keys.onEnterPressed: save()

    Component.onCompleted: {
        if (dataSource) {
            swatch.color = dataSource.color
            titleField.text = dataSource.title
            descriptionArea.text = dataSource.description
        }
        if (titleField.text === "" || titleField.text === qsTr("Untitled")) {
            titleField.forceActiveFocus()
            titleField.selectAll()
        } else {
            dialog.forceActiveFocus()
        }
    }

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        // Everything but the groups list, with the spacing between all rows.
        readonly property real fixedHeight: header.height + titleLabel.height + titleField.height
                                            + descriptionLabel.height + descriptionArea.height
                                            + colorRow.height + groupsLabel.height + buttons.height
                                            + 8 * spacing

        height: parent.height - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            id: header

            text: qsTr("Motif Properties")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        DialogLabel { id: titleLabel; text: qsTr("Title") }
        DialogTextField {
            id: titleField

            objectName: "titleField"
            width: parent.width
            onAccepted: dialog.save()
        }

        DialogLabel { id: descriptionLabel; text: qsTr("Description") }
        TextArea {
            id: descriptionArea

            objectName: "descriptionArea"
            width: parent.width
            height: 4 * Math.ceil(fontMetrics.height) + Units.dp(8)
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            frameVisible: false
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            style: ApplicationStyle.text_area

            // Return saves; with Shift it starts a new line.
            function onReturn(event) {
                if (event.modifiers & Qt.ShiftModifier)
                    insert(cursorPosition, "\n")
                else
                    dialog.save()
                event.accepted = true
            }

            Keys.onReturnPressed: onReturn(event)
            Keys.onEnterPressed: onReturn(event)

            FontMetrics {
                id: fontMetrics

                font: descriptionArea.font
            }
        }

        Row {
            id: colorRow

            spacing: ApplicationStyle.default_margin

            DialogLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Color")
            }
            Rectangle {
                id: swatch

                objectName: "colorSwatch"
                width: Units.dp(60)
                height: Units.dp(30)
                radius: Units.dp(5)
                border.width: Units.dp(1)
                border.color: Qt.lighter(color, 1.2)

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        colorDialog.color = swatch.color
                        colorDialog.open()
                    }
                }
            }
        }

        DialogLabel { id: groupsLabel; text: qsTr("Groups") }
        Item {
            width: parent.width
            height: column.height - column.fixedHeight

            ListView {
                id: groupList

                objectName: "groupList"
                anchors.fill: parent
                clip: true
                spacing: Units.dp(4)
                model: tpjFile.getGroupModel()
                delegate: Item {
                    width: groupList.width
                    height: Math.max(groupTexts.height, groupSwitch.height) + Units.dp(6)

                    Column {
                        id: groupTexts

                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - groupSwitch.width - ApplicationStyle.default_margin

                        Row {
                            spacing: Units.dp(6)

                            Text {
                                text: model.title
                                textFormat: Text.PlainText
                                color: ApplicationStyle.source_text_color
                                font.bold: true
                                font.pixelSize: Units.dp(18)
                            }
                            Text {
                                anchors.baseline: parent.children[0].baseline
                                text: qsTr("| Associated motifs: %1").arg(model.associatedMotifsCount)
                                textFormat: Text.PlainText
                                color: ApplicationStyle.source_text_color
                                font.pixelSize: Units.dp(13)
                            }
                        }
                        Text {
                            width: parent.width
                            text: model.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ApplicationStyle.source_text_color
                            font.pixelSize: Units.dp(15)
                        }
                    }
                    Switch {
                        id: groupSwitch

                        objectName: "groupSwitch" + model.groupId
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        // The row shows the live link, also when it comes back into view, and
                        // a flip by the user changes it.
                        readonly property bool linked: dialog.isLinked(model.groupId,
                                                                       model.associatedMotifsCount)

                        style: ApplicationStyle.switch_style
                        checked: linked
                        onLinkedChanged: checked = linked
                        onCheckedChanged: {
                            if (checked !== linked)
                                dialog.setGroup(model.groupId, checked)
                        }
                    }
                }
            }

            Text {
                objectName: "noGroupsHint"
                anchors.centerIn: parent
                width: parent.width
                visible: groupList.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("No Groups - Click \"%1\" to add some.").arg(qsTr("New/Change Group"))
                textFormat: Text.PlainText
                color: ApplicationStyle.source_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        Row {
            id: buttons

            width: parent.width
            spacing: ApplicationStyle.default_margin
            layoutDirection: Qt.RightToLeft

            StyledButton {
                objectName: "saveButton"
                text: qsTr("Save")
                onClicked: dialog.save()
            }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            StyledButton {
                objectName: "groupEditorButton"
                text: qsTr("New/Change Group")
                onClicked: CentralManager.showGroupEditor = true
            }
        }
    }

    ColorDialog {
        id: colorDialog

        title: qsTr("Color")
        onAccepted: swatch.color = color
    }
}
