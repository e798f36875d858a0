import QtQuick 2.15
import "../../Components"
import "../../controls/Buttons"
import ".."

// The error box of the sign-in dialog: half its size, headed "Something went wrong...".
Item {
    id: box

    property string text: ""

    signal dismissed()

    anchors.centerIn: parent
    width: parent.width / 2
    height: parent.height / 2

    DialogInnerBackground {}

    Column {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_dialog_margin

        Text {
            width: parent.width
            text: qsTr("Something went wrong...")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "errorText"
            width: parent.width
            text: box.text
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            wrapMode: Text.Wrap
        }
    }

    StyledButton {
        objectName: "errorOkButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: ApplicationStyle.default_dialog_margin
        text: "OK"
        onClicked: box.dismissed()
    }
}
