import QtQuick 2.15
import QtQuick.Window 2.15
import "../Components"
import "../Components/tooltips"
import "../Memo"
import "../Source"
import "../controls"

// One answer of the shown source: its question, the answer text with its codings painted, and
// beside the text the memos bar and the codings bar. Selected text is coded by dragging it onto a
// motif of the canvas, or by pressing the key bound to a motif.
Item {
    id: block

    readonly property int highlightsColumnWidth: CentralManager.highlightsColumnWidth
    property var filter: null
    property int questionId: -1
    property int sourceId: -1
    property alias question: questionText.text
    property string answer: ""
    property int offset: 0
    property bool resizing: false
    property bool isShowingSourceText: true
    property alias showQuestion: questionRow.shown
    property bool isRichText: true
    property bool editable: false
    property bool inQuery: false
    readonly property alias mainTextArea: textEdit
    readonly property alias length: textEdit.length
    readonly property alias selectedText: textEdit.selectedText
    readonly property bool hasSelectedText: textEdit.selectedText !== ""
    property var dragItem: null
    readonly property alias highlightsBar: highlightsBar
    readonly property alias memosBar: memosBar
    readonly property alias toolTip: toolTip
    readonly property alias placeholderShown: placeholderRow.visible

    readonly property int memoColumnWidth: inQuery ? 0
                                                   : Units.dp(25) + (CentralManager.showMemosPanel
                                                                     && !CentralManager.showQueryScreen
                                                                     ? CentralManager.memoColumnSize : 0)
    property bool _placeholderDue: false

    signal cursorRectChanged(int x, int y, int cursorHeight, int questionHeight)
    signal showPopUp(int sourceId, int questionId, int cursor)

    function copy() {
        appHelper.setClipboardText(textEdit.selectedText + "\n\n-- " + tpjFile.source(sourceId).title
                                   + " --\n\n\n")
    }

    function deselectItem() {
        textEdit.deselect()
    }

    function selectItem() {
        textEdit.selectAll()
    }

    function getSelectedText() {
        return textEdit.selectedText
    }

    function getText() {
        return textEdit.text
    }

    // The text position at the height y of item, or -1 above the text.
    function cursorPositionAtY(item, y) {
        var point = item.mapToItem(textEdit, 0, y)
        if (point.y < 0)
            return -1
        return textEdit.positionAt(0, point.y)
    }

    // The height in the block at which the text position lies, less the text's own place.
    function getYForPosition(cursor) {
        if (cursor === 0)
            return -textEdit.y
        var rect = textEdit.positionToRectangle(cursor)
        return textEdit.mapToItem(block, rect.x, rect.y).y - textEdit.y
    }

    function getUndoManager() {
        return undoManager
    }

    // Codes the selection into the motif bound to the key, if any.
    function _codeByKey(text) {
        var coding = instantiator.highlight()
        coding.start = textEdit.selectionStart + offset
        coding.length = textEdit.selectionEnd - textEdit.selectionStart
        coding.questionId = questionId
        coding.sourceId = sourceId
        undoManager.tryAddHighlightByShortcut(coding, text)
    }

    height: placeholderRow.visible && CentralManager.singleQuestionMode && Window.window
            ? Window.window.height * 0.9
            : (questionRow.visible ? questionRow.height : 0)
              + (placeholderRow.visible ? placeholderRow.height : 0)
              + (textEdit.length > 0 ? textEdit.preferredHeight : 0) + Units.dp(250)

    onQuestionIdChanged: answerTimer.restart()
    onSourceIdChanged: answerTimer.restart()
    onAnswerChanged: answerTimer.restart()
    onOffsetChanged: answerTimer.restart()
    Component.onCompleted: {
        textEdit.forceActiveFocus()
        placeholderTimer.start()
    }

    Timer {
        id: answerTimer

        interval: 10
        onTriggered: textEdit.setAnswer(block.questionId, block.sourceId, block.answer, block.offset)
    }

    Timer {
        id: placeholderTimer

        interval: 600
        onTriggered: block._placeholderDue = true
    }

    Connections {
        target: CentralManager

        function onCurrentMemoIdChanged() {
            var memos = textEdit.memosModel
            for (var row = 0; row < memos.rowCount(); ++row) {
                var memo = memos.get(row)
                if (memo.memoId === CentralManager.currentMemoId) {
                    if (!CentralManager.hasUserSelectedText)
                        textEdit.select(memo.start, memo.start + memo.length)
                    return
                }
            }
        }
        function onNotifyHighlightHovered() {
            toolTip.highlightId = highlightsBar.hoveredHighlight
        }
    }

    // A click anywhere on the block while the placeholder shows offers the answer's editor.
    MouseArea {
        objectName: "placeholderMouse"
        anchors.fill: parent
        enabled: placeholderRow.visible
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: block.showPopUp(block.sourceId, block.questionId,
                                   Math.max(0, textEdit.positionAt(0, 0)))
    }

    Column {
        width: parent.width

        Row {
            id: questionRow

            property bool shown: !CentralManager.singleQuestionMode

            objectName: "questionRow"
            visible: shown
            width: parent.width

            Item {
                width: block.memoColumnWidth + block.highlightsColumnWidth
                height: 1
            }
            Text {
                id: questionMark

                text: qsTr("Q:")
                textFormat: Text.PlainText
                font.bold: true
                font.pointSize: CentralManager.sourceFontSize
                font.family: ApplicationStyle.source_text_font_family
                color: ApplicationStyle.source_text_color
                rightPadding: Units.dp(6)
            }
            TextEdit {
                id: questionText

                objectName: "questionText"
                width: parent.width - x
                readOnly: true
                selectByMouse: false
                activeFocusOnPress: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.bold: true
                font.pointSize: CentralManager.sourceFontSize
                font.family: ApplicationStyle.source_text_font_family
                color: ApplicationStyle.source_text_color
            }
        }

        Row {
            id: placeholderRow

            objectName: "placeholderRow"
            visible: block._placeholderDue && textEdit.length === 0
            width: parent.width

            Item {
                id: placeholderSpacer

                width: 1.25 * block.highlightsColumnWidth
                       + (CentralManager.singleQuestionMode ? 0 : questionMark.width)
                height: 1
            }
            Text {
                objectName: "placeholderText"
                width: parent.width - placeholderSpacer.width
                text: CentralManager.singleQuestionMode
                      ? qsTr("-- This source does not have any text yet. You can edit it by clicking on this placeholder. --")
                      : qsTr("-- This question does not have an answer yet. You can edit the answer by clicking on this text. --")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CentralManager.sourceFontSize
                color: ApplicationStyle.source_text_color
                opacity: 0.7
            }
        }

        Row {
            id: textRow

            objectName: "textRow"
            visible: textEdit.length > 0
            width: parent.width

            Item {
                objectName: "memosColumn"
                width: block.memoColumnWidth
                height: textEdit.height

                MemosBar {
                    id: memosBar

                    anchors.fill: parent
                    iconSize: block.inQuery ? 0 : Units.dp(25)
                    model: textEdit.memosModel
                }
            }
            Item {
                objectName: "codingsColumn"
                width: block.highlightsColumnWidth
                height: textEdit.height

                HighlightsBar {
                    id: highlightsBar

                    objectName: "highlightsBar"
                    anchors.fill: parent
                    model: textEdit.highlightsModel
                    columns: textEdit.highlightsModel.columns
                }
            }
            TessaroTextEdit {
                id: textEdit

                property bool _dragging: false
                property double _pressTime: 0
                property bool _foldedSearch: false

                objectName: "answerText"
                width: block.width - block.memoColumnWidth - block.highlightsColumnWidth
                height: preferredHeight
                readOnly: true
                // A memo made current shows its range while its note has the focus.
                persistentSelection: true
                textFormat: block.isRichText ? TextEdit.RichText : TextEdit.PlainText
                autoRefreshHighlights: true
                currentHighlight: highlightsBar.hoveredHighlight

                onSelectedTextChanged: CentralManager.hasUserSelectedText
                                       = CentralManager.currentMemoId === -1 && selectedText !== ""
                onCursorRectangleChanged: {
                    if (selectedText !== "")
                        block.cursorRectChanged(cursorRectangle.x, cursorRectangle.y,
                                                cursorRectangle.height,
                                                questionRow.visible ? questionRow.height : 0)
                }
                Keys.onReleased: {
                    if (selectedText.trim() !== "" && event.text !== ""
                            && event.modifiers === Qt.NoModifier && CentralManager.canMutate)
                        block._codeByKey(event.text)
                }

                MouseArea {
                    id: dragArea

                    objectName: "dragArea"
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    propagateComposedEvents: true
                    cursorShape: textEdit._dragging ? Qt.DragMoveCursor : Qt.IBeamCursor
                    drag.target: textEdit._dragging ? block.dragItem : null
                    drag.threshold: 0
                    drag.smoothed: false

                    function startDrag(mouse) {
                        var item = block.dragItem
                        var point = textEdit.mapToItem(item.parent, mouse.x, mouse.y)
                        item.x = point.x - item.width / 2
                        item.y = point.y - item.height / 2
                        item.start = textEdit.selectionStart + block.offset
                        item.length = textEdit.selectionEnd - textEdit.selectionStart
                        item.sourceId = block.sourceId
                        item.questionId = block.questionId
                        item.opacity = 1
                        item.Drag.active = true
                        textEdit._dragging = true
                        textEdit._pressTime = Date.now()
                        if (CentralManager.showSearchPanel && !CentralManager.searchPanelMinimized) {
                            CentralManager.searchPanelMinimized = true
                            textEdit._foldedSearch = true
                        }
                    }

                    onPressed: {
                        if (mouse.button === Qt.RightButton)
                            return
                        // Without the right to write no drag starts: the canvas takes no text.
                        if (!block.dragItem || !CentralManager.canMutate) {
                            mouse.accepted = false
                            return
                        }
                        var position = textEdit.positionAt(mouse.x, mouse.y)
                        if (position > textEdit.selectionStart && position <= textEdit.selectionEnd
                                && textEdit.selectedText.trim() !== "") {
                            startDrag(mouse)
                        } else {
                            mouse.accepted = false
                        }
                    }
                    onReleased: {
                        if (mouse.button === Qt.RightButton) {
                            block.showPopUp(block.sourceId, block.questionId,
                                            textEdit.positionAt(mouse.x, mouse.y))
                            return
                        }
                        if (Date.now() - textEdit._pressTime < 800)
                            textEdit.deselect()
                        var item = block.dragItem
                        if (item && textEdit._dragging) {
                            if (textEdit._foldedSearch) {
                                CentralManager.searchPanelMinimized = false
                                textEdit._foldedSearch = false
                            }
                            textEdit._dragging = false
                            item.Drag.drop()
                            item.Drag.active = false
                            item.opacity = 0
                        }
                        mouse.accepted = false
                    }
                }
            }
        }
    }

    HighlightToolTip {
        id: toolTip

        objectName: "highlightToolTip"
        z: 100
        opacity: 0.8
        x: visible ? highlightsBar.mapToItem(block, highlightsBar.mouseArea.mouseX, 0).x
                     + Units.dp(40) : 0
        y: visible ? highlightsBar.mapToItem(block, 0, highlightsBar.mouseArea.mouseY).y
                     - height + standardOffset : 0
    }
}
