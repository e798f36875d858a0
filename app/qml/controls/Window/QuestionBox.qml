import QtQuick 2.15
import "../../Components"
import "../Buttons"

// A question inside the window: a title, a text shown as written and the buttons Yes and No.
// open() shows it; Yes emits yes() and closes, No closes.
Item {
    id: box

    property string title: ""
    property string text: ""

    signal yes()

    function open() {
        visible = true
        yesButton.forceActiveFocus()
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
                objectName: "questionTitle"
                width: parent.width
                text: box.title
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                font.bold: true
            }
            Text {
                objectName: "questionText"
                width: parent.width
                text: box.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ApplicationStyle.dialog_text_color_alternative
                font.pixelSize: ApplicationStyle.dialog_text_font_size_small
            }
            Row {
                anchors.right: parent.right
                spacing: ApplicationStyle.default_margin

                StyledButton {
                    objectName: "questionNo"
                    text: qsTr("No")
                    onClicked: box.close()
                }
                StyledButton {
                    id: yesButton

                    objectName: "questionYes"
                    text: qsTr("Yes")
                    onClicked: {
                        box.close()
                        box.yes()
                    }
                }
            }
        }
    }
}
