import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../../controls/Buttons"
import "../../controls/ComboBoxes"
import "../../controls/Dialogs"

// Merges the motif whose menu was used into another one, chosen from the list, under a new name.
Rectangle {
    id: dialog

    property var dialogBase: null
    readonly property int motifId: CentralManager.showMergeDialogForMotifId
    readonly property var motif: tpjFile.motif(motifId)
    // Every other motif, sorted by title: { motifId, title, color }.
    readonly property var otherMotifs: {
        var list = tpjFile.motifs([motifId])
        var entries = []
        for (var i = 0; i < list.length; ++i)
            entries.push({ motifId: list[i].motifId, sortKey: list[i].title,
                           title: titleOf(list[i]), color: String(list[i].color) })
        entries.sort(function (a, b) {
            return a.sortKey < b.sortKey ? -1 : (a.sortKey > b.sortKey ? 1 : 0)
        })
        return entries
    }
    readonly property var chosen: box.currentIndex >= 0 && box.currentIndex < otherMotifs.length
                                  ? otherMotifs[box.currentIndex] : null
    readonly property bool canMerge: chosen !== null && nameField.text.trim() !== ""

    function titleOf(value) {
        return value && value.title !== "" ? value.title : qsTr("Untitled")
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                   .replace(/"/g, "&quot;")
    }

    function merge() {
        if (!canMerge)
            return
        undoManager.mergeMotifs(motifId, chosen.motifId, nameField.text.trim())
        close()
    }

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    objectName: "mergeMotifsDialog"
    width: Units.dp(550)
    height: column.height + 2 * ApplicationStyle.default_dialog_margin
    color: ApplicationStyle.dialog_background_color

    Component.onCompleted: nameField.forceActiveFocus()

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            objectName: "mergeHeader"
            width: parent.width
            text: qsTr("Merge Motifs") + ": <i>" + dialog.escaped(dialog.titleOf(dialog.motif))
                  + "</i>"
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: ApplicationStyle.source_text_color
            font.bold: false
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        Item { width: 1; height: ApplicationStyle.default_margin }

        DialogLabel { text: qsTr("Merge into:") }
        ArrowComboBox {
            id: box

            objectName: "mergeIntoBox"
            width: parent.width
            model: dialog.otherMotifs
            textRole: "title"
            activeFocusOnPress: true

            style: ComboBoxStyle {
                dropDownButtonWidth: Units.dp(40)
                background: Rectangle {
                    color: ApplicationStyle.textfield_background_color

                    Image {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.dp(40)
                        height: Units.dp(20)
                        fillMode: Image.PreserveAspectFit
                        source: Utils.iconSource("drop_down_arrow", false)
                    }
                }
                label: Row {
                    spacing: Units.dp(6)

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dialog.chosen !== null
                        text: "\u2022"
                        color: dialog.chosen ? dialog.chosen.color : "transparent"
                        font.pixelSize: Units.dp(18)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: control.currentText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ApplicationStyle.default_text_color
                        font.pixelSize: Units.dp(13)
                    }
                }
                __dropDownStyle: MenuStyle {
                    __maxPopupHeight: Units.dp(400)
                    itemDelegate.label: Row {
                        spacing: Units.dp(6)

                        Text {
                            text: "\u2022"
                            color: styleData.index >= 0 && styleData.index < dialog.otherMotifs.length
                                   ? dialog.otherMotifs[styleData.index].color : "black"
                            font.pixelSize: Units.dp(18)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: styleData.text
                            textFormat: Text.PlainText
                            color: styleData.selected ? "white" : "black"
                            font.pixelSize: Units.dp(13)
                        }
                    }
                }
            }
        }

        DialogLabel { text: qsTr("Merged Motif Name:") }
        DialogTextField {
            id: nameField

            objectName: "mergedNameField"
            width: parent.width
            text: dialog.chosen ? qsTr("%1 (merged)").arg(dialog.chosen.title) : ""
            onAccepted: dialog.merge()
        }

        Row {
            width: parent.width
            spacing: ApplicationStyle.default_margin
            layoutDirection: Qt.RightToLeft

            StyledButton {
                objectName: "okButton"
                text: qsTr("OK")
                enabled: dialog.canMerge
                onClicked: dialog.merge()
            }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
        }
    }
}
