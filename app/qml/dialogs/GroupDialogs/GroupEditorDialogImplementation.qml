import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Creates, renames and deletes motif groups. Every change is a step of the undo stack; the
// dialog's own Undo reaches back only to the steps made since it opened.
Item {
    id: editor

    property var dialogBase: null
    property int initialUndoStackIndex: 0
    property int currentGroupId: -1

    objectName: "groupEditorDialog"
    width: Units.dp(600)
    height: grid.implicitHeight + 2 * ApplicationStyle.default_dialog_margin

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    Component.onCompleted: {
        initialUndoStackIndex = undoManager.index
        groupList.model = tpjFile.getGroupModel()
    }

    DialogInnerBackground {}

    GridLayout {
        id: grid

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        columns: 2
        rowSpacing: ApplicationStyle.default_margin
        columnSpacing: ApplicationStyle.default_margin

        Text {
            Layout.columnSpan: 2
            text: qsTr("Edit Groups")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        DialogLabel { text: qsTr("Name:") }
        DialogTextField {
            id: nameField

            objectName: "nameField"
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            StyledButton {
                id: undoButton

                property bool undidSomething: false

                objectName: "undoButton"
                text: qsTr("Undo")
                enabled: undoManager.canUndo && undoManager.index > editor.initialUndoStackIndex
                onClicked: {
                    undoManager.undo()
                    undidSomething = true
                }
            }
            StyledButton {
                objectName: "redoButton"
                text: qsTr("Redo")
                enabled: undoManager.canRedo && undoButton.undidSomething
                onClicked: undoManager.redo()
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "renameButton"
                text: qsTr("Rename")
                enabled: editor.currentGroupId !== -1
                onClicked: undoManager.addGroup(editor.currentGroupId, nameField.text)
            }
            StyledButton {
                objectName: "newGroupButton"
                text: qsTr("New Group")
                onClicked: undoManager.addGroup(-1, nameField.text)
            }
        }

        Rectangle {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.preferredHeight: Units.dp(250)
            color: ApplicationStyle.textfield_background_color
            radius: Units.dp(5)

            ListView {
                id: groupList

                objectName: "groupList"
                anchors.fill: parent
                anchors.margins: Units.dp(4)
                clip: true
                delegate: Item {
                    id: row

                    objectName: "groupRow" + model.groupId
                    width: groupList.width
                    height: Units.dp(40)

                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: 0.1
                        visible: model.groupId === editor.currentGroupId
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            nameField.text = model.title
                            editor.currentGroupId = model.groupId
                        }
                    }
                    Text {
                        id: titleText

                        anchors.left: parent.left
                        anchors.leftMargin: Units.dp(6)
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width / 2
                        text: model.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: ApplicationStyle.source_text_color
                        font.bold: true
                        font.pixelSize: Units.dp(18)
                    }
                    Text {
                        anchors.left: titleText.right
                        anchors.leftMargin: Units.dp(6)
                        anchors.right: deleteButton.left
                        anchors.baseline: titleText.baseline
                        text: qsTr("| Associated motifs: %1").arg(model.associatedMotifsCount)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ApplicationStyle.dialog_text_color_alternative
                        font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                    }
                    StyledButton {
                        id: deleteButton

                        objectName: "deleteButton" + model.groupId
                        anchors.right: parent.right
                        anchors.rightMargin: Units.dp(6)
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Delete")
                        onClicked: undoManager.deleteGroup(model.groupId)
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: Units.dp(1)
                        color: "black"
                        opacity: 0.1
                        visible: index < groupList.count - 1
                    }
                }
            }

            Text {
                objectName: "noGroupsHint"
                anchors.centerIn: parent
                visible: groupList.count === 0
                text: qsTr("No Groups to Display in the List")
                textFormat: Text.PlainText
                color: ApplicationStyle.source_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        StyledButton {
            objectName: "closeButton"
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            text: qsTr("Close")
            onClicked: editor.close()
        }
    }
}
