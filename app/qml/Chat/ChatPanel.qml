import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Components"
import "../Components/Utils.js" as Utils

// The project chat: the messages above, the input row below while the user may change the
// project. The top and right edges resize the panel; the input row's top edge resizes it.
Rectangle {
    id: chatPanel

    // The number of messages at the chat model's last update; -1 until the first one.
    property int count: -1
    // Set by the main window: the panel never grows beyond them.
    property real maxWidth: 0
    property real maxHeight: 0
    property real panelWidth: maxWidth * 0.25
    property real panelHeight: maxHeight * 0.7
    readonly property var chatModel: tpjFile.getChatModel()
    readonly property real minimumSize: Units.dp(100)
    // 1.75 lines of the input's font, measured once.
    property real minimumInputHeight: 0
    property real inputHeight: 0
    // Keeps the list at its end while the items that come into view are built.
    property bool _followEnd: true

    function sendMessage() {
        if (input.text.length === 0)
            return
        var message = instantiator.chatMessage()
        message.author = CentralManager.currentAuthor
        message.message = input.text
        tpjFile.saveChatMessage(message)
        input.text = ""
    }

    function scrollToEnd() {
        _followEnd = true
        messageList.positionViewAtEnd()
    }

    function _bounded(value, maximum) {
        return Math.max(minimumSize, Math.min(value, maximum))
    }

    objectName: "chatPanelContent"
    implicitWidth: panelWidth
    implicitHeight: panelHeight
    color: ApplicationStyle.memo_background_color
    border.color: ApplicationStyle.main_color
    border.width: Units.dp(2)

    onVisibleChanged: if (visible) CentralManager.newChatMessage = false

    Component.onCompleted: {
        minimumInputHeight = Math.ceil(lineMetrics.height * 1.75)
        inputHeight = minimumInputHeight
        if (visible)
            CentralManager.newChatMessage = false
    }

    FontMetrics {
        id: lineMetrics

        font: input.font
    }

    Component {
        id: chatItemComponent

        ChatItem {}
    }

    // The height of a one-line message, which a message item takes until it is built: with a
    // close guess the list lands at its end without moving again once the items come.
    ChatItem {
        id: oneLineItem

        visible: false
        width: Units.dp(300)
        chatMessage: ({ author: CentralManager.currentAuthor, message: "x", timestamp: new Date() })
    }

    Connections {
        target: chatPanel.chatModel

        function onModelUpdated() {
            var now = chatPanel.chatModel.count
            if (chatPanel.count !== -1 && now > chatPanel.count) {
                if (!chatPanel.visible)
                    CentralManager.newChatMessage = true
                chatPanel.scrollToEnd()
            }
            chatPanel.count = now
        }
    }

    ScrollView {
        id: scrollView

        objectName: "messageScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputRow.visible ? inputRow.top : parent.bottom
        anchors.margins: chatPanel.border.width
        anchors.topMargin: topGrip.height
        anchors.rightMargin: rightGrip.width
        style: ApplicationStyle.scroll_view_style
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

        ListView {
            id: messageList

            objectName: "messageList"
            model: chatPanel.chatModel
            spacing: ApplicationStyle.default_margin
            clip: true
            onMovementStarted: chatPanel._followEnd = false
            onCountChanged: if (chatPanel._followEnd) Qt.callLater(messageList.positionViewAtEnd)
            // Items built later change the estimated length: stay at the end meanwhile.
            onContentHeightChanged: if (chatPanel._followEnd) Qt.callLater(messageList.positionViewAtEnd)
            onHeightChanged: if (chatPanel._followEnd) Qt.callLater(messageList.positionViewAtEnd)
            Component.onCompleted: positionViewAtEnd()

            delegate: Loader {
                id: itemLoader

                // The row as the item reads it.
                readonly property var row: model

                width: messageList.width
                height: item ? item.implicitHeight : oneLineItem.implicitHeight
                asynchronous: true
                sourceComponent: chatItemComponent
                onLoaded: {
                    item.chatMessage = Qt.binding(function() { return itemLoader.row })
                    if (chatPanel._followEnd)
                        Qt.callLater(messageList.positionViewAtEnd)
                }
            }
        }
    }

    Item {
        id: inputRow

        objectName: "inputRow"
        visible: CentralManager.canMutate
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: chatPanel.border.width
        anchors.rightMargin: rightGrip.width
        height: chatPanel.inputHeight + inputGrip.height

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: ApplicationStyle.main_color
        }

        Flickable {
            id: inputFlick

            anchors.top: inputGrip.bottom
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: ApplicationStyle.default_margin / 2
            anchors.rightMargin: ApplicationStyle.default_margin / 2
            contentWidth: width
            contentHeight: input.paintedHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            function ensureVisible(r) {
                if (contentY >= r.y)
                    contentY = r.y
                else if (contentY + height <= r.y + r.height)
                    contentY = r.y + r.height - height
            }

            TextEdit {
                id: input

                objectName: "chatInput"
                width: inputFlick.width
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignRight
                selectByMouse: true
                font.family: ApplicationStyle.source_text_font_family
                font.pixelSize: CentralManager.sourceFontSize
                color: ApplicationStyle.source_text_color
                onCursorRectangleChanged: inputFlick.ensureVisible(cursorRectangle)

                Keys.onPressed: {
                    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                        return
                    event.accepted = true
                    if (event.modifiers & Qt.ShiftModifier)
                        input.insert(input.cursorPosition, "\n")
                    else
                        chatPanel.sendMessage()
                }
            }
        }

        Image {
            id: sendButton

            objectName: "sendButton"
            anchors.right: parent.right
            anchors.rightMargin: ApplicationStyle.default_margin / 2
            anchors.verticalCenter: inputFlick.verticalCenter
            width: Units.dp(26)
            height: width
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectFit
            enabled: CentralManager.canMutate && input.text.length > 0
            opacity: !enabled ? 0.5 : (sendArea.containsMouse ? 0.8 : 1)
            source: Utils.iconSource("send_dark", false)

            MouseArea {
                id: sendArea

                anchors.fill: parent
                hoverEnabled: true
                onClicked: chatPanel.sendMessage()
            }
        }

        MouseArea {
            id: inputGrip

            property real startY: 0
            property real startHeight: 0

            objectName: "inputGrip"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: Units.dp(10)
            cursorShape: Qt.SizeVerCursor
            onPressed: {
                startY = mapToItem(null, mouse.x, mouse.y).y
                startHeight = chatPanel.inputHeight
            }
            onPositionChanged: {
                var grown = startHeight + startY - mapToItem(null, mouse.x, mouse.y).y
                chatPanel.inputHeight = Math.max(chatPanel.minimumInputHeight,
                                                 Math.min(grown, chatPanel.maxHeight))
            }
        }
    }

    MouseArea {
        id: topGrip

        property real startY: 0
        property real startHeight: 0

        objectName: "topGrip"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.dp(8)
        cursorShape: Qt.SizeVerCursor
        onPressed: {
            startY = mapToItem(null, mouse.x, mouse.y).y
            startHeight = chatPanel.height
        }
        onPositionChanged: chatPanel.panelHeight = chatPanel._bounded(
                               startHeight + startY - mapToItem(null, mouse.x, mouse.y).y,
                               chatPanel.maxHeight)
    }

    MouseArea {
        id: rightGrip

        property real startX: 0
        property real startWidth: 0

        objectName: "rightGrip"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Units.dp(8)
        cursorShape: Qt.SizeHorCursor
        onPressed: {
            startX = mapToItem(null, mouse.x, mouse.y).x
            startWidth = chatPanel.width
        }
        onPositionChanged: chatPanel.panelWidth = chatPanel._bounded(
                               startWidth + mapToItem(null, mouse.x, mouse.y).x - startX,
                               chatPanel.maxWidth)
    }
}
