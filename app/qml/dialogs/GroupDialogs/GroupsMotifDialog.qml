import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// The groups of one motif: a switch per group puts the motif into it or takes it out at once,
// each change a step of its own on the undo stack, so Cancel keeps them too.
FocusScope {
    id: dialog

    property var dialogBase: null
    property var dataSource: null
    property var editedGroups: []
    property var initialGroups: tpjFile.getAssociatedGroups(CentralManager.showGroupsDialogForMotifId)
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : -1

    function save() {
        // Membership was changed by the switches; this stores the motif as it is stored now
        // (the dialog edits none of its fields, and the copy read at opening would revert a
        // change made meanwhile), which pushes nothing while it is unchanged.
        if (dataSource)
            undoManager.updateMotif(tpjFile.motif(motifId), editedGroups)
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

    objectName: "groupsMotifDialog"
    width: Math.min((dialogBase ? dialogBase.width : Units.dp(820)) * 0.75, Units.dp(620))
    height: (dialogBase ? dialogBase.height : Units.dp(700)) * 0.75
    focus: true

    Keys.onReturnPressed: save()
    Keys.onEnterPressed: save()

    Component.onCompleted: {
        dataSource = tpjFile.motif(CentralManager.showGroupsDialogForMotifId)
        forceActiveFocus()
    }

    DialogInnerBackground {}

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        RowLayout {
            spacing: ApplicationStyle.default_margin

            Rectangle {
                objectName: "motifColor"
                width: Units.dp(28)
                height: Units.dp(28)
                radius: Units.dp(14)
                color: dialog.dataSource && dialog.dataSource.color !== undefined
                       && String(dialog.dataSource.color) !== "" ? dialog.dataSource.color : "white"

                Behavior on color {
                    ColorAnimation { duration: 200 }
                }
            }
            Text {
                objectName: "motifTitle"
                Layout.fillWidth: true
                text: dialog.dataSource && dialog.dataSource.title ? dialog.dataSource.title
                                                                   : qsTr("Untitled")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ApplicationStyle.source_text_color
                font.pixelSize: ApplicationStyle.dialog_header_font_size
            }
        }

        DialogLabel { text: qsTr("Groups") }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Units.dp(200)
            color: "#dcdcdc"
            radius: Units.dp(2)

            ListView {
                id: groupList

                objectName: "groupList"
                anchors.fill: parent
                anchors.margins: Units.dp(4)
                clip: true
                model: tpjFile.getGroupModel()
                displaced: Transition {
                    NumberAnimation { properties: "x,y"; duration: 50 }
                }
                delegate: Item {
                    id: row

                    objectName: "groupRow" + model.groupId
                    width: groupList.width
                    height: rowGrid.implicitHeight + Units.dp(8)

                    GridLayout {
                        id: rowGrid

                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: Units.dp(6)
                        anchors.verticalCenter: parent.verticalCenter
                        columns: 3
                        rowSpacing: 0

                        Text {
                            text: model.title
                            textFormat: Text.PlainText
                            color: "black"
                            font.bold: true
                            font.pixelSize: Units.dp(18)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("| Associated motifs: %1").arg(model.associatedMotifsCount)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: "black"
                            font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                        }
                        Switch {
                            id: groupSwitch

                            objectName: "groupSwitch" + model.groupId
                            Layout.rowSpan: 2
                            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                            // The row shows the live link, also when it comes back into view,
                            // and a flip by the user changes it.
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
                        Text {
                            Layout.columnSpan: 2
                            Layout.fillWidth: true
                            text: model.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "black"
                            font.pixelSize: Units.dp(15)
                        }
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
                width: parent.width
                visible: groupList.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("No Groups - Click \"Manage Groups\" to add some.")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            StyledButton {
                objectName: "groupEditorButton"
                text: qsTr("New/Change Group")
                onClicked: CentralManager.showGroupEditor = true
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            StyledButton {
                objectName: "saveButton"
                text: qsTr("Save")
                onClicked: dialog.save()
            }
        }
    }
}
