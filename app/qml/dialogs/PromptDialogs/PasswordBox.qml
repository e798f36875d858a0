import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"

// The password box of the open dialogs: asks for the password of one project. `tried` hands
// the typed password over; `refuse` shows "Incorrect password" and empties the field.
Item {
    id: box

    property string label: ""

    signal tried(string password)

    function ask() {
        field.text = ""
        error.text = ""
        visible = true
        field.forceActiveFocus()
    }

    function refuse() {
        error.text = "Incorrect password"
        field.text = ""
    }

    visible: false
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.5
    }
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width / 2
        height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin
        color: ApplicationStyle.dialog_background_color

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: ApplicationStyle.default_dialog_margin

            Text {
                text: qsTr("Password required")
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color
                font.pixelSize: ApplicationStyle.dialog_header_font_size
            }
            DialogLabel {
                Layout.fillWidth: true
                text: box.label
            }
            DialogLabel { text: qsTr("Password:") }
            DialogTextField {
                id: field

                objectName: "boxPassword"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                onAccepted: box.tried(text)
                onTextChanged: if (text !== "") error.text = ""
            }
            Text {
                id: error

                objectName: "passwordError"
                textFormat: Text.PlainText
                color: "red"
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
            RowLayout {
                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "boxCancel"
                    text: qsTr("Cancel")
                    onClicked: box.visible = false
                }
                StyledButton {
                    objectName: "boxOpen"
                    text: qsTr("Open")
                    onClicked: box.tried(field.text)
                }
            }
        }
    }
}
