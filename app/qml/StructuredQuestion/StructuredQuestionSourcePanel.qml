import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../Components"
import "../controls/ComboBoxes"
import "../controls/Buttons"
import "../controls/Window"
import "../Screens/MainScreen"

// The shown source, read and coded: one block per answer in the order of the questions, a bar to
// go from question to question, and the reading position of every source shown so far.
Item {
    id: panel

    property int currentSourceId: -1
    property var filter: null
    property var dragItem: null
    property bool resizing: false
    property var __savedPositions: []
    readonly property int questionsCount: tpjFile.questionModel ? tpjFile.questionModel.count : 0
    readonly property bool allLoaded: blocks.loadedCount === blocks.count
    readonly property alias answerCount: blocks.count
    readonly property alias answers: answers
    readonly property alias flickable: flick
    readonly property alias questionBar: questionBar
    readonly property alias editMenu: editMenu
    readonly property alias forbiddenBox: forbiddenBox

    // The block of the answer at that index, or null while it has not loaded.
    function block(index) {
        var loader = blocks.itemAt(index)
        return loader && loader.status === Loader.Ready ? loader.item : null
    }

    function _find(array, callback) {
        for (var i = 0; i < array.length; ++i) {
            if (callback(array[i]))
                return array[i]
        }
        return undefined
    }

    // [block index, character position] of the text at the top of the view; [-1, 0] when no
    // loaded block lies there.
    function getTopPosition() {
        var y = Math.max(0, flick.contentY)
        for (var i = 0; i < blocks.count; ++i) {
            var loader = blocks.itemAt(i)
            if (!loader || y < loader.y || y >= loader.y + loader.height)
                continue
            var item = loader.status === Loader.Ready ? loader.item : null
            if (!item || typeof item.cursorPositionAtY !== "function")
                return [-1, 0]
            return [i, item.cursorPositionAtY(column, y)]
        }
        return [-1, 0]
    }

    function scrollToPosition(index, cursorPosition) {
        if (index < 0) {
            _scrollTo(0)
            return
        }
        var item = block(index)
        if (!item)
            return
        _scrollTo(blocks.itemAt(index).y + item.getYForPosition(Math.max(cursorPosition, 0)))
    }

    function dumpPosition() {
        console.debug("reading positions:", JSON.stringify(__savedPositions))
    }

    function _scrollTo(y) {
        scrollAnimation.stop()
        scrollAnimation.to = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
        flick._scrollRequested = true
        scrollAnimation.start()
    }

    function _scrollToBlock(index) {
        var loader = blocks.itemAt(index)
        if (loader)
            _scrollTo(loader.y)
    }

    function _savePosition() {
        if (!allLoaded || currentSourceId <= 0)
            return
        var position = getTopPosition()
        var sourceId = currentSourceId
        var entry = _find(__savedPositions, function (e) { return e.sourceId === sourceId })
        if (entry)
            entry.position = position
        else
            __savedPositions.push({ sourceId: sourceId, position: position })
    }

    function _restorePosition() {
        if (currentSourceId <= 0 || !allLoaded)
            return
        var sourceId = currentSourceId
        var entry = _find(__savedPositions, function (e) { return e.sourceId === sourceId })
        var position = entry ? entry.position : [0, 0]
        scrollToPosition(position[0], position[1])
    }

    function _showPopUp(loader, answerId, isHtml, cursor) {
        if (isHtml) {
            forbiddenBox.open()
            return
        }
        editMenu.answerId = answerId
        editMenu.cursor = cursor
        var text = loader.item.mainTextArea
        var rect = text.positionToRectangle(Math.max(0, cursor))
        var point = text.mapToItem(panel, rect.x, rect.y)
        menuAnchor.x = point.x
        menuAnchor.y = point.y
        editMenu.open(menuAnchor)
    }

    // The question bar, hidden above the panel for one question, stays out of its neighbours.
    clip: true
    onResizingChanged: {
        positionHelper.resizing = resizing
        if (resizing)
            positionHelper.position = getTopPosition()
        else if (positionHelper.position)
            resizedTimer.restart()
    }
    onAllLoadedChanged: {
        if (allLoaded)
            restoreTimer.restart()
    }
    Component.onCompleted: currentSourceId = CentralManager.currentSourceId

    QtObject {
        id: positionHelper

        property var position: null
        property bool resizing: false
    }

    // Back to the remembered position once the blocks have taken their new width.
    Timer {
        id: resizedTimer

        interval: 50
        onTriggered: {
            if (positionHelper.position && !positionHelper.resizing)
                panel.scrollToPosition(positionHelper.position[0], positionHelper.position[1])
        }
    }

    Timer {
        id: restoreTimer

        interval: 50
        onTriggered: panel._restorePosition()
    }

    Connections {
        target: CentralManager

        function onCurrentSourceIdChanged() {
            panel._savePosition()
            panel.currentSourceId = CentralManager.currentSourceId
            restoreTimer.restart()
        }
    }

    Connections {
        target: tpjFile

        function onIsOpenedChanged() {
            panel.__savedPositions = []
        }
    }

    AnswerModel {
        id: answers

        sourceId: Math.max(0, panel.currentSourceId)
    }

    Item {
        id: layout

        width: parent.width
        height: parent.height - y
        y: panel.questionsCount <= 1 ? -questionBar.height : 0

        Behavior on y {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }

        Row {
            id: questionBar

            objectName: "questionBar"
            width: parent.width
            height: Units.dp(36)
            spacing: Units.dp(4)

            IconButton {
                objectName: "previousQuestion"
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:///qml/images/q_previous_pressed.png"
                enabled: questionBox.currentIndex > 0
                onClicked: {
                    questionBox.currentIndex -= 1
                    questionBox.activate(questionBox.currentIndex)
                }
            }
            OrderedComboBox {
                id: questionBox

                // Shown as the buttons' tooltips are.
                readonly property string tooltip: qsTr("Go directly to question...")

                function activate(index) {
                    panel._scrollToBlock(index)
                    Qt.callLater(function () { questionBox.editText = questionBox.currentText })
                }

                objectName: "questionBox"
                anchors.verticalCenter: parent.verticalCenter
                width: questionBar.width - 2 * Units.dp(22) - 2 * questionBar.spacing
                editable: true
                model: answers
                textRole: "question"

                onActivated: activate(index)
                onCountChanged: {
                    if (count === 0)
                        editText = ""
                }
                onHoveredChanged: CentralManager.onButtonHoverChanged(questionBox)
            }
            IconButton {
                objectName: "nextQuestion"
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:///qml/images/q_next_pressed.png"
                enabled: questionBox.currentIndex < questionBox.count - 1
                onClicked: {
                    questionBox.currentIndex += 1
                    questionBox.activate(questionBox.currentIndex)
                }
            }
        }

        Item {
            id: body

            y: questionBar.height
            width: parent.width
            height: parent.height - questionBar.height

            Row {
                objectName: "columnBackgrounds"
                height: parent.height

                Rectangle {
                    width: CentralManager.showMemosPanel ? CentralManager.memoColumnSize : 0
                    height: parent.height
                    color: ApplicationStyle.memo_background_color
                }
                Rectangle {
                    width: Units.dp(25)
                    height: parent.height
                    visible: panel.allLoaded && blocks.count > 0
                    color: ApplicationStyle.memo_background_color
                }
                Rectangle {
                    width: CentralManager.highlightsColumnWidth
                    height: parent.height
                    visible: panel.allLoaded && blocks.count > 0
                    color: ApplicationStyle.highlights_bar_color
                }
            }

            Text {
                objectName: "messageLabel"
                anchors.centerIn: parent
                width: parent.width - 2 * ApplicationStyle.default_dialog_margin
                visible: panel.questionsCount === 0 || panel.currentSourceId <= 0
                text: CentralManager.singleQuestionMode || panel.currentSourceId <= 0
                      ? qsTr("No Source to Display\n\nYou can create or import a source\nusing the (+) icon in the tab bar.")
                      : qsTr("No Questions to Display\n\nEither import new data\n or use the questions editor (top right icon above).")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 10
                color: ApplicationStyle.default_text_color
                font.pixelSize: Units.dp(16)
            }

            BusyIndicator {
                objectName: "busyIndicator"
                anchors.centerIn: parent
                running: !panel.allLoaded
                visible: running
            }

            ScrollView {
                id: scroll

                anchors.fill: parent
                verticalScrollBarPolicy: Qt.ScrollBarAlwaysOn
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

                Flickable {
                    id: flick

                    property bool _scrollRequested: false

                    objectName: "answersFlickable"
                    contentWidth: width
                    contentHeight: column.height
                    boundsBehavior: Flickable.StopAtBounds

                    Keys.onUpPressed: flick.flick(0, 500)
                    Keys.onDownPressed: flick.flick(0, -500)
                    Keys.onPressed: {
                        if (event.key === Qt.Key_PageUp) {
                            scrollAnimation.stop()
                            flick.contentY = Math.max(0, flick.contentY - flick.height)
                            event.accepted = true
                        } else if (event.key === Qt.Key_PageDown) {
                            scrollAnimation.stop()
                            var end = Math.max(0, flick.contentHeight - flick.height)
                            flick.contentY = flick.contentHeight - flick.contentY > 2 * flick.height
                                    ? flick.contentY + flick.height : end
                            event.accepted = true
                        }
                    }

                    NumberAnimation {
                        id: scrollAnimation

                        target: flick
                        property: "contentY"
                        duration: 300
                        easing.type: Easing.InOutCubic
                        onStopped: flick._scrollRequested = false
                    }

                    Column {
                        id: column

                        width: flick.width - Units.dp(3)
                        spacing: ApplicationStyle.default_dialog_margin

                        Repeater {
                            id: blocks

                            property int loadedCount: 0

                            objectName: "blocks"
                            model: answers

                            delegate: Loader {
                                id: loader

                                property bool completed: false
                                readonly property int answerId: model.answerId
                                readonly property bool isHtml: model.isHtml === true

                                anchors.left: parent.left
                                anchors.right: positionHelper.resizing ? undefined : parent.right
                                asynchronous: true
                                sourceComponent: Component {
                                    StructuredQuestionItem {
                                        questionId: model.questionId
                                        question: model.question
                                        answer: model.answer
                                        sourceId: answers.sourceId
                                        filter: panel.filter
                                        dragItem: panel.dragItem
                                        resizing: positionHelper.resizing

                                        onShowPopUp: panel._showPopUp(loader, loader.answerId,
                                                                      loader.isHtml, cursor)
                                        onCursorRectChanged: {
                                            var top = loader.y + questionHeight + y - flick.contentY
                                            if (top < 0)
                                                flick.flick(0, 500)
                                            else if (top + cursorHeight >= flick.height - cursorHeight)
                                                flick.flick(0, -500)
                                        }
                                    }
                                }

                                onLoaded: {
                                    completed = true
                                    blocks.loadedCount += 1
                                }
                                Component.onDestruction: {
                                    if (completed)
                                        blocks.loadedCount -= 1
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: menuAnchor

        width: 1
        height: 1
    }

    ToolMenu {
        id: editMenu

        property int answerId: -1
        property int cursor: 0

        objectName: "editMenu"

        ToolMenuItem {
            objectName: "editAnswer"
            text: CentralManager.singleQuestionMode ? qsTr("Edit Source Text") : qsTr("Edit Answer")
            enabled: CentralManager.canMutate
            onTriggered: CentralManager.showAnswerEditor = { answerId: editMenu.answerId,
                                                             cursor: editMenu.cursor }
        }
    }

    MessageBox {
        id: forbiddenBox

        objectName: "forbiddenBox"
        title: qsTr("Editing is forbidden")
        text: qsTr("This source was created in the Web client, and can't be edited here without losing formatting.")
        buttonText: qsTr("Close")
    }
}
