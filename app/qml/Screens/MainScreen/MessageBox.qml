import QtQuick 2.15
import "../../Components"
import "../../controls/Buttons"

// A message box inside the main window: a title, a text shown as written (never as markup) and
// one button that closes it ("OK" unless told otherwise). open() shows it; a later open() replaces the text of the box already shown.
Item {
    id: box

    property string title: ""
    property string text: ""
    property string buttonText: qsTr("OK")

    function open() {
        visible = true
        okButton.forceActiveFocus()
    }

    function close() {
        visible = false
    }

    anchors.fill: parent
    z: 200
    visible: false

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: surface

        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * ApplicationStyle.default_dialog_margin, Units.dp(520))
        height: content.height + 2 * ApplicationStyle.default_dialog_margin
        color: ApplicationStyle.dialog_background_color
        border.color: ApplicationStyle.border_color

        Column {
            id: content

            x: ApplicationStyle.default_dialog_margin
            y: ApplicationStyle.default_dialog_margin
            width: parent.width - 2 * ApplicationStyle.default_dialog_margin
            spacing: ApplicationStyle.default_margin

            Text {
                objectName: "messageTitle"
                width: parent.width
                text: box.title
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                font.bold: true
            }
            Text {
                objectName: "messageText"
                width: parent.width
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 14
                elide: Text.ElideRight
                color: ApplicationStyle.dialog_text_color_alternative
                font.pixelSize: ApplicationStyle.dialog_text_font_size_small
            }
            StyledButton {
                id: okButton

                objectName: "messageOk"
                anchors.right: parent.right
                text: box.buttonText
                onClicked: box.close()
                Keys.onReturnPressed: box.close()
                Keys.onEnterPressed: box.close()
            }
        }
    }
}
