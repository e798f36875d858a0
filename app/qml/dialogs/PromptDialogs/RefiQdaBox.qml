import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import ".."

// The box of the open dialogs that explains a REFI-QDA conversion before it starts: the chosen
// archive, what the conversion leaves out, and "Save as" or "Cancel".
Item {
    id: box

    // The local path of the chosen archive.
    property string archive: ""

    signal saveAsClicked()
    signal cancelled()

    function ask(path) {
        archive = path
        visible = true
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
        width: Math.max(parent.width / 2, Units.dp(420))
        height: column.implicitHeight + 2 * ApplicationStyle.default_dialog_margin
        color: ApplicationStyle.dialog_background_color

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: ApplicationStyle.default_dialog_margin
            spacing: Units.dp(12)

            Text {
                objectName: "refiIntroduction"
                Layout.fillWidth: true
                text: qsTr("You are about to import data from the following REFI-QDA exchange file into a new Tessaro project file:")
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color
                wrapMode: Text.Wrap
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
            Text {
                objectName: "refiArchive"
                Layout.fillWidth: true
                text: box.archive.replace(/^.*[\\/]/, "")
                textFormat: Text.PlainText
                color: ApplicationStyle.dialog_text_color
                elide: Text.ElideMiddle
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                font.italic: true
            }
            Text {
                objectName: "refiNote"
                Layout.fillWidth: true
                text: qsTr("Sources of video, audio and pictures, and PDF files without text, are ignored. Depending on the program that wrote the file, memos, groups and source properties may not match what that program shows. For more information see the webpage for the QDA-XML standard:")
                      .replace(/&/g, "&amp;").replace(/</g, "&lt;")
                      + "<br/><a href=\"" + appHelper.qdaStandardUrl + "\">"
                      + appHelper.qdaStandardUrl + "</a>"
                textFormat: Text.StyledText
                linkColor: ApplicationStyle.orrange_button_color
                color: ApplicationStyle.dialog_text_color
                wrapMode: Text.Wrap
                maximumLineCount: 15
                elide: Text.ElideRight
                font.pixelSize: ApplicationStyle.dialog_text_font_size
                onLinkActivated: appHelper.openUrl(link)

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor
                                                           : Qt.ArrowCursor
                }
            }
            RowLayout {
                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "refiCancel"
                    text: qsTr("Cancel")
                    onClicked: {
                        box.visible = false
                        box.cancelled()
                    }
                }
                StyledButton {
                    objectName: "refiSaveAs"
                    text: qsTr("Save as")
                    onClicked: {
                        box.visible = false
                        box.saveAsClicked()
                    }
                }
            }
        }
    }
}
