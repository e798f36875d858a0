import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../Buttons"
import ".."

// The bar under the canvas: the chat button, the motif name filter, the permanent message, the
// zoom slider and the text at the right end. A status message replaces the right text while it
// is shown.
Rectangle {
    id: bar

    property string textRight: ""
    property string permanentMessage: ""
    property alias slider: zoomSlider
    property bool showSlider: true
    property string statusMessage: ""
    // The lit phase of the chat button while a new chat message waits.
    property bool chatLit: false
    readonly property string chatIcon: CentralManager.connectedUserCount <= 1 ? "chat_light"
                                       : !CentralManager.showChatPanel && chatLit ? "chat_notification"
                                       : "chat_dark"

    height: Units.dp(34)
    color: ApplicationStyle.bar_background_color

    Connections {
        target: CentralManager

        function onNewChatMessageChanged() {
            bar.chatLit = CentralManager.newChatMessage
            if (CentralManager.newChatMessage)
                chatBlink.restart()
            else
                chatBlink.stop()
        }
        function onShowStatusMessage(message, timeout) {
            bar.statusMessage = message
            if (timeout > 0) {
                messageTimer.interval = timeout
                messageTimer.restart()
            } else {
                messageTimer.stop()
            }
        }
        function onDismissStatusMessage(message) {
            if (bar.statusMessage === message) {
                messageTimer.stop()
                bar.statusMessage = ""
            }
        }
    }

    Timer {
        id: chatBlink

        objectName: "chatBlink"
        interval: 750
        repeat: true
        onTriggered: bar.chatLit = !bar.chatLit
    }

    Timer {
        id: messageTimer

        onTriggered: bar.statusMessage = ""
    }

    Row {
        id: leftRow

        anchors.left: parent.left
        anchors.leftMargin: Units.dp(6)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.dp(8)

        IconButton {
            objectName: "chatButton"
            anchors.verticalCenter: parent.verticalCenter
            size: Units.dp(26)
            iconSource: Utils.iconSource(bar.chatIcon, false)
            onClicked: CentralManager.showChatPanel = !CentralManager.showChatPanel
        }
        StyledTextField {
            id: filterField

            objectName: "motifFilter"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(100)
            visible: !CentralManager.showQueryScreen && !CentralManager.showingOverlapOrHierarchy
            onTextChanged: tpjFile.filterMotifsByName(text)
        }
        IconButton {
            objectName: "motifFilterButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: filterField.visible
            tooltip: qsTr("Search Motifs by Name")
            iconSource: Utils.iconSource("search_off", false)
            onClicked: tpjFile.filterMotifsByName(filterField.text)
        }
        Text {
            objectName: "permanentMessage"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.permanentMessage
            textFormat: Text.PlainText
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(12)
        }
    }

    Row {
        id: rightRow

        anchors.right: parent.right
        anchors.rightMargin: Units.dp(10)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.dp(8)

        Text {
            id: zoomLabel

            anchors.verticalCenter: parent.verticalCenter
            visible: bar.showSlider
            text: qsTr("Zoom:")
            textFormat: Text.PlainText
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(12)
        }
        Slider {
            id: zoomSlider

            objectName: "zoomSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(80)
            visible: bar.showSlider
            minimumValue: 1.0
            maximumValue: 2.5
            value: 1
        }
        // A long message is cut at its end rather than drawn over the zoom slider or the filter.
        Text {
            objectName: "textRight"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth,
                                        bar.width - leftRow.x - leftRow.width - Units.dp(20)
                                        - (bar.showSlider ? zoomLabel.width + zoomSlider.width
                                                            + 2 * rightRow.spacing : 0)))
            elide: Text.ElideRight
            text: bar.statusMessage !== "" ? bar.statusMessage : bar.textRight
            textFormat: Text.PlainText
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(12)
        }
    }
}
