import QtQuick 2.15
import "../Components"
import "../Components/Utils.js" as Utils

// One chat message: a bubble with a tail on the author's side (right for the user's own
// messages), the author and the time under it, and a delete button for own messages, or for
// every message when the user owns the project.
Item {
    id: chatItem

    // The message's model row: chatMessageId, message, author and timestamp.
    property var chatMessage: null
    readonly property bool own: chatMessage !== null && chatMessage !== undefined
                                && chatMessage.author === CentralManager.currentAuthor
    readonly property real fontSize: CentralManager.sourceFontSize
    readonly property real padding: ApplicationStyle.default_margin * 0.75
    readonly property color bubbleColor: own ? ApplicationStyle.chat_own_background_color
                                             : ApplicationStyle.chat_other_background_color

    function deleteMessage() {
        var removal = instantiator.chatMessage()
        removal.chatMessageId = chatMessage.chatMessageId
        tpjFile.deleteChatMessage(removal)
    }

    implicitHeight: bubble.height + tail.height / 2 + authorRow.height

    Rectangle {
        id: bubble

        objectName: "bubble"
        x: chatItem.own ? chatItem.width - width : 0
        width: Math.min(messageText.implicitWidth + 2 * chatItem.padding,
                        chatItem.width - 1.5 * ApplicationStyle.default_margin)
        height: messageText.height + 2 * chatItem.padding
        radius: Units.dp(10)
        color: chatItem.bubbleColor

        Text {
            id: messageText

            objectName: "messageText"
            x: chatItem.padding
            y: chatItem.padding
            width: bubble.width - 2 * chatItem.padding
            text: chatItem.chatMessage ? chatItem.chatMessage.message : ""
            // Other users wrote it: shown as written, never as markup.
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: ApplicationStyle.source_text_font_family
            font.pixelSize: chatItem.fontSize
            color: "#000000"
        }
    }

    // The bubble's tail: a square turned by 45 degrees half under the bubble's lower corner.
    Rectangle {
        id: tail

        objectName: "tail"
        width: chatItem.fontSize * 0.9
        height: width
        rotation: 45
        color: chatItem.bubbleColor
        x: chatItem.own ? bubble.x + bubble.width - bubble.radius - width : bubble.x + bubble.radius
        y: bubble.y + bubble.height - height / 2
        z: -1
    }

    Row {
        id: authorRow

        anchors.top: bubble.bottom
        anchors.topMargin: tail.height / 2
        anchors.left: parent.left
        anchors.right: parent.right
        layoutDirection: chatItem.own ? Qt.RightToLeft : Qt.LeftToRight
        spacing: Units.dp(4)

        Text {
            id: authorText

            objectName: "authorText"
            width: Math.min(implicitWidth, authorRow.width - (deleteButton.visible
                                                             ? deleteButton.width
                                                               + authorRow.spacing : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: chatItem.chatMessage ? chatItem.chatMessage.author + " - "
                                         + Qt.formatDateTime(chatItem.chatMessage.timestamp,
                                                             "HH:mm  dd MMM yyyy") : ""
            textFormat: Text.PlainText
            elide: Text.ElideLeft
            horizontalAlignment: chatItem.own ? Text.AlignRight : Text.AlignLeft
            font.family: ApplicationStyle.source_text_font_family
            font.pixelSize: chatItem.fontSize * 0.9
            color: chatItem.own ? ApplicationStyle.chat_own_text_color
                                : ApplicationStyle.chat_other_text_color
        }
        // An image with a mouse area rather than a styled button: one is built per message.
        Image {
            id: deleteButton

            objectName: "deleteButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(Units.dp(14), chatItem.fontSize)
            height: width
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectFit
            visible: chatItem.own || CentralManager.isUserProjectOwner
            enabled: CentralManager.canMutate
            opacity: !enabled ? 0.5 : (deleteArea.containsMouse ? 0.8 : 1)
            source: Utils.iconSource("delete", false)

            MouseArea {
                id: deleteArea

                anchors.fill: parent
                hoverEnabled: true
                onClicked: chatItem.deleteMessage()
            }
        }
    }
}
