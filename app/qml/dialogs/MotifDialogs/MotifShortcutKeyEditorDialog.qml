import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../../Components"
import "../../controls/Buttons"
import "../../controls/ComboBoxes"
import ".."

// The motif bound to each of the 36 coding keys. There is no cancel: every choice is a step of
// the undo stack at once.
Item {
    id: editor

    property var dialogBase: null

    objectName: "motifShortcutKeyEditorDialog"
    width: Units.dp(700)
    height: column.height + 2 * ApplicationStyle.default_dialog_margin

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    MotifComboBoxModel {
        id: motifModel

        dummyEntryText: qsTr("-- Not Assigned --")
    }

    MotifShortcutKeyProxyModel {
        id: keyModel
    }

    Component.onCompleted: keyList.model = keyModel

    DialogInnerBackground {}

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            text: qsTr("Motif Shortcut Key Editor")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        ListView {
            id: keyList

            objectName: "keyList"
            width: parent.width
            height: Units.dp(450)
            clip: true
            spacing: Units.dp(4)
            delegate: Row {
                id: keyRow

                objectName: "keyRow" + model.shortcutKey
                width: keyList.width
                spacing: ApplicationStyle.default_margin

                readonly property string key: model.shortcutKey

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(100)
                    text: qsTr("Key\t<b>%1</b>:").arg(String(model.shortcutKey).toUpperCase())
                    textFormat: Text.StyledText
                    color: ApplicationStyle.source_text_color
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
                WhiteComboBox {
                    id: motifBox

                    objectName: "motifBox" + keyRow.key
                    width: parent.width - Units.dp(100) - parent.spacing
                    model: motifModel
                    textRole: "title"
                    Component.onCompleted: currentIndex = motifModel.findIndex(
                                               keyModel.findMotifIdForShortcut(keyRow.key))
                    onActivated: {
                        if (index < 0)
                            return
                        var motifId = motifModel.getMotifId(index)
                        console.debug("set", keyRow.key, motifId)
                        undoManager.setMotifShortcut(keyRow.key, motifId)
                    }

                    // Scrolling the list over a drop-down must not change a binding.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.NoButton
                        onWheel: wheel.accepted = true
                    }
                }
            }
        }

        StyledButton {
            objectName: "okButton"
            anchors.right: parent.right
            text: qsTr("OK")
            onClicked: editor.close()
        }
    }
}
