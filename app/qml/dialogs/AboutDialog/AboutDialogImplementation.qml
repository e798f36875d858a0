import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../../controls/Buttons"

// The about box: the logo and the program's licence texts.
Rectangle {
    id: dialog

    property var dialogBase: null

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    width: Units.dp(700)
    height: column.height + 2 * ApplicationStyle.default_dialog_margin
    color: ApplicationStyle.dialog_background_color

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            height: Units.dp(64)
            width: height
            source: Utils.iconSource("logo", false)
            fillMode: Image.PreserveAspectFit
        }

        Rectangle {
            width: parent.width
            height: Units.dp(300)
            radius: Units.dp(3)
            color: "#28384A"

            TextArea {
                id: licences

                objectName: "licencesText"
                anchors.fill: parent
                anchors.margins: Units.dp(4)
                readOnly: true
                frameVisible: false
                backgroundVisible: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                verticalScrollBarPolicy: Qt.ScrollBarAlwaysOn
                font.family: ApplicationStyle.source_text_font_family
                font.pixelSize: Units.dp(14)
                textColor: ApplicationStyle.source_text_color
                text: appHelper.aboutDialogContent()
                style: TextAreaStyle {
                    frame: Item {}
                    textColor: ApplicationStyle.source_text_color
                    backgroundColor: "transparent"
                    scrollBarBackground: Item { implicitWidth: Units.dp(13) }
                    handle: Rectangle {
                        implicitWidth: Units.dp(13)
                        radius: Units.dp(6)
                        color: ApplicationStyle.listview_highlight_color
                    }
                    incrementControl: Item {}
                    decrementControl: Item {}
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: ApplicationStyle.default_margin

            StyledButton {
                objectName: "websiteButton"
                text: qsTr("Go to Website")
                onClicked: {
                    appHelper.goToWebsite()
                    dialog.close()
                }
            }
            StyledButton {
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: dialog.close()
            }
        }
    }
}
