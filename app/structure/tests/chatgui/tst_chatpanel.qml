import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The chat panel and the status bar's chat button with real mouse and key events.
TestCase {
    id: test

    name: "ChatPanel"
    when: windowShown
    readonly property var panel: panelLoader.item
    readonly property var bar: barLoader.item

    // A test case is not shown itself: the panel and the bar stand in a window of their own.
    Window {
        id: hostWindow

        width: 900
        height: 640
        visible: true

        Rectangle {
            id: host

            anchors.fill: parent
            color: "#101010"

            Loader {
                id: panelLoader

                anchors.left: parent.left
                anchors.bottom: barLoader.top
                width: item ? Math.min(item.implicitWidth, host.width) : 0
                height: item ? Math.min(item.implicitHeight, host.height) : 0
                visible: CentralManager.showChatPanel
                source: "qrc:/qml/Chat/ChatPanel.qml"
                onLoaded: {
                    item.maxWidth = Qt.binding(function() { return host.width })
                    item.maxHeight = Qt.binding(function() { return host.height - barLoader.height })
                    // Wider than a quarter, so that both sides' bubbles fit the pictures.
                    item.panelWidth = 420
                }
            }
            Loader {
                id: barLoader

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: item ? item.height : 0
                source: "qrc:/qml/controls/Window/StatusBar.qml"
            }
        }
    }

    TextMetrics {
        id: literalMetrics

        text: "<b>x</b>"
    }

    function initTestCase() {
        verify(chatPushes.chatModelTypeRegistered())
        CentralManager.darkTheme = true
        CentralManager.showChatPanel = true
        tryVerify(function() { return panel !== null && bar !== null })
        hostWindow.requestActivate()
        tryVerify(function() { return hostWindow.active })
        waitForRendering(host)
    }

    function init() {
        CentralManager.showChatPanel = true
        CentralManager.currentAuthor = "ann"
        CentralManager.canMutate = true
        CentralManager.isUserProjectOwner = false
        CentralManager.newChatMessage = false
        chatPushes.clear()
        tpjFile.saved = []
        tpjFile.deleted = []
        findChild(panel, "chatInput").text = ""
    }

    function child(name) {
        var found = findChild(panel, name)
        verify(found, name)
        return found
    }

    // The built message item of the message with that id.
    function itemOf(id) {
        var list = child("messageList")
        var children = list.contentItem.children
        for (var i = 0; i < children.length; ++i) {
            var item = children[i].item
            if (item && item.chatMessage && item.chatMessage.chatMessageId === id)
                return item
        }
        return null
    }

    function waitForItem(id) {
        tryVerify(function() { return itemOf(id) !== null }, 3000, "item of message " + id)
        return itemOf(id)
    }

    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function colourAt(image, item, x, y) {
        var point = item.mapToItem(host, x, y)
        return image.pixel(Math.round(point.x), Math.round(point.y))
    }

    function near(actual, expected) {
        return Math.abs(actual.r - expected.r) < 0.02 && Math.abs(actual.g - expected.g) < 0.02
               && Math.abs(actual.b - expected.b) < 0.02
    }

    function test_1_returnSendsAndShiftReturnBreaksTheLine() {
        var input = child("chatInput")
        mouseClick(input)
        tryVerify(function() { return input.activeFocus })
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        compare(tpjFile.saved.length, 0)
        verify(!child("sendButton").enabled)

        typeText("ab")
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        typeText("cd")
        compare(input.text, "ab\ncd")
        compare(tpjFile.saved.length, 0)
        keyClick(Qt.Key_Return)
        compare(tpjFile.saved.length, 1)
        compare(tpjFile.saved[0].message, "ab\ncd")
        compare(tpjFile.saved[0].author, "ann")
        verify(tpjFile.saved[0].id >= 100)
        compare(input.text, "")
        // Shown only once the service pushes it back.
        compare(chatPushes.model().count, 0)
        chatPushes.push(tpjFile.saved[0].id, "ann", tpjFile.saved[0].message)
        compare(waitForItem(tpjFile.saved[0].id).own, true)

        typeText("by button")
        mouseClick(child("sendButton"))
        compare(tpjFile.saved.length, 2)
        compare(tpjFile.saved[1].message, "by button")
    }

    function test_2_sidesAndPicture() {
        chatPushes.push(1, "bob", "Did you code the second interview yet?")
        chatPushes.push(2, "ann", "Yes, the motifs are on the canvas.")
        chatPushes.push(3, "bob", "<b>x</b>")
        var other = waitForItem(1)
        var own = waitForItem(2)
        var literal = waitForItem(3)
        verify(!other.own)
        verify(own.own)

        var text = findChild(literal, "messageText")
        compare(text.text, "<b>x</b>")
        compare(text.textFormat, Text.PlainText)
        literalMetrics.font = text.font
        verify(text.implicitWidth >= literalMetrics.advanceWidth - 1,
               text.implicitWidth + " < " + literalMetrics.advanceWidth)

        child("chatInput").text = "A draft"
        waitForRendering(panel)
        var image = grabImage(host)
        if (screenshotFolder !== "")
            image.save(screenshotFolder + "/chat-panel.png")

        var ownBubble = findChild(own, "bubble")
        var otherBubble = findChild(other, "bubble")
        var list = child("messageList")
        var background = ApplicationStyle.memo_background_color
        // Own: bubble colour at the right end of the row, panel background at its left end.
        verify(near(colourAt(image, ownBubble, ownBubble.width - 3, ownBubble.height / 2),
                    ApplicationStyle.chat_own_background_color))
        verify(near(colourAt(image, list, 3, own.mapToItem(list, 0, ownBubble.height / 2).y),
                    background))
        // Another's: the other way round.
        verify(near(colourAt(image, otherBubble, 3, otherBubble.height / 2),
                    ApplicationStyle.chat_other_background_color))
        verify(near(colourAt(image, list, list.width - 3,
                             other.mapToItem(list, 0, otherBubble.height / 2).y), background))
        verify(ownBubble.mapToItem(list, ownBubble.width, 0).x > list.width - 2)
        verify(otherBubble.mapToItem(list, 0, 0).x < 2)
        compare(findChild(own, "authorText").text.indexOf("ann - "), 0)
    }

    function test_3_deleteButtons() {
        chatPushes.push(10, "ann", "mine")
        chatPushes.push(11, "bob", "theirs")
        var mine = waitForItem(10)
        var theirs = waitForItem(11)
        // A writer: own messages only.
        verify(findChild(mine, "deleteButton").visible)
        verify(findChild(mine, "deleteButton").enabled)
        verify(!findChild(theirs, "deleteButton").visible)
        mouseClick(findChild(mine, "deleteButton"))
        compare(tpjFile.deleted, [10])
        // The row goes with the service's push, not before.
        verify(itemOf(10) !== null)
        chatPushes.remove(10)
        tryVerify(function() { return itemOf(10) === null })

        // The owner: every message.
        CentralManager.isUserProjectOwner = true
        verify(findChild(theirs, "deleteButton").visible)
        mouseClick(findChild(theirs, "deleteButton"))
        compare(tpjFile.deleted, [10, 11])

        // Read access only: no input row, delete buttons disabled.
        CentralManager.canMutate = false
        verify(!child("inputRow").visible)
        verify(findChild(theirs, "deleteButton").visible)
        verify(!findChild(theirs, "deleteButton").enabled)
        mouseClick(findChild(theirs, "deleteButton"))
        compare(tpjFile.deleted, [10, 11])
    }

    function test_4_topGripBounds() {
        var grip = child("topGrip")
        mousePress(grip, grip.width / 2, 4)
        mouseMove(grip, grip.width / 2, -2000)
        mouseRelease(grip, grip.width / 2, -2000)
        compare(panel.height, panel.maxHeight)

        grip = child("topGrip")
        mousePress(grip, grip.width / 2, 4)
        mouseMove(grip, grip.width / 2, 2000)
        mouseRelease(grip, grip.width / 2, 2000)
        compare(panel.height, Units.dp(100))

        var right = child("rightGrip")
        mousePress(right, 4, right.height / 2)
        mouseMove(right, 3000, right.height / 2)
        mouseRelease(right, 3000, right.height / 2)
        compare(panel.width, panel.maxWidth)
        panel.panelWidth = 420
        panel.panelHeight = panel.maxHeight * 0.7
    }

    function test_5_newMessageWhileClosed() {
        chatPushes.push(20, "bob", "first")
        waitForItem(20)
        verify(!CentralManager.newChatMessage)
        // Closed through the chat button; another's message lights it.
        var button = findChild(bar, "chatButton")
        mouseClick(button)
        verify(!CentralManager.showChatPanel)
        verify(!panel.visible)
        chatPushes.push(21, "bob", "are you there?")
        verify(CentralManager.newChatMessage)
        tryCompare(bar, "chatIcon", "chat_notification", 2000)
        waitForRendering(host)
        var image = grabImage(host)
        if (screenshotFolder !== "")
            image.save(screenshotFolder + "/chat-button-lit.png")
        compare(findChild(bar, "chatBlink").interval, 750)
        tryCompare(bar, "chatIcon", "chat_dark", 1500)
        tryCompare(bar, "chatIcon", "chat_notification", 1500)

        mouseClick(button)
        verify(panel.visible)
        verify(!CentralManager.newChatMessage)
        compare(bar.chatIcon, "chat_dark")
        // While it is shown, new messages light nothing.
        chatPushes.push(22, "bob", "hello")
        verify(!CentralManager.newChatMessage)
    }
}
