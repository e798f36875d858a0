import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Components"
import "../Components/Utils.js" as U
import "../controls/Buttons"

// One found or coded passage: the question above it (when shown), its text, and its source, with
// buttons that widen the passage backwards and forwards.
ColumnLayout {
    id: resultItem

    property var modelData
    property bool showQuestion: true
    property int highlightsColumnWidth: CentralManager.highlightsColumnWidth
    property int questionId: -1
    property int sourceId: -1
    property var dragItem: null
    property bool resizing: false
    property bool inQuery: false
    property string answer: ""
    property string question: ""
    property string source: ""
    property int offset: 0
    property bool expandable: true
    property bool simpleLoadMore: false
    readonly property bool hasSelectedText: textItem.selectedText !== ""
    readonly property string selectedText: textItem.selectedText
    // The memo column of the coded text below: the memo icons and, while the memos are shown
    // outside the query screen, the memo notes.
    readonly property int memoColumnWidth: Units.dp(25) + (CentralManager.showMemosPanel
                                                           && !CentralManager.showQueryScreen
                                                           ? CentralManager.memoColumnSize : 0)
    readonly property alias beforeButton: beforeButton
    readonly property alias afterButton: afterButton

    signal copyFromAllRequested()
    signal selectFromAllRequested()
    signal cursorRectChanged(int x, int y, int cursorHeight, int questionHeight)

    function selectItem() {
        textItem.selectAll()
    }

    function deselectItem() {
        textItem.deselect()
    }

    function _excerpt(start, length) {
        return simpleLoadMore ? tpjFile.partialAnswer(sourceId, questionId, start, length)
                              : appHelper.extendedSearchResult(sourceId, questionId, start, length)
    }

    function _shownLength() {
        return textItem.length
    }

    function loadMoreBefore() {
        var length = _shownLength()
        var start = Math.max(0, offset - Math.min(300, Math.max(length, 20)))
        var excerpt = _excerpt(start, offset - start + length)
        if (!excerpt || excerpt.answer === undefined)
            return
        answer = excerpt.answer
        offset = excerpt.offset
        if (offset === 0)
            beforeButton.enabled = false
    }

    function loadMoreAfter() {
        var length = _shownLength()
        var excerpt = _excerpt(offset, length + 80)
        if (!excerpt || excerpt.answer === undefined)
            return
        answer = excerpt.answer
        if (_shownLength() === length)
            afterButton.enabled = false
    }

    spacing: Units.dp(4)

    RowLayout {
        objectName: "headerRow"
        Layout.fillWidth: true
        spacing: Units.dp(4)

        Item {
            Layout.preferredWidth: resultItem.memoColumnWidth + resultItem.highlightsColumnWidth
                                   - (resultItem.inQuery ? resultItem.memoColumnWidth : 0)
            Layout.preferredHeight: 1
        }
        IconButton {
            id: beforeButton

            objectName: "beforeButton"
            size: 24
            visible: resultItem.expandable
            enabled: resultItem.offset > 0
            iconSource: U.iconSourceForTheme("ellipsis", CentralManager.darkTheme)
            onClicked: resultItem.loadMoreBefore()
        }
        Image {
            visible: resultItem.showQuestion && !CentralManager.singleQuestionMode
            source: "qrc:///qml/images/list_item_question.png"
            sourceSize: Qt.size(16, 16)
        }
        Text {
            objectName: "questionLabel"
            visible: resultItem.showQuestion
            Layout.fillWidth: true
            text: resultItem.question
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ApplicationStyle.default_text_color
            font.pixelSize: 12
        }
        Item {
            visible: !resultItem.showQuestion
            Layout.fillWidth: true
        }
        IconButton {
            id: copyButton

            // The key held when the button was pressed: the button has no keyboard focus while
            // the text keeps its selection, so the press tells it.
            property bool ctrlAtPress: false

            objectName: "copyButton"
            size: Units.dp(18)
            enabled: resultItem.hasSelectedText
            opacity: enabled ? 1 : 0.4
            iconSource: "../images/copy_pressed.png"
            tooltip: ctrlPressed ? qsTr("Copy Selected Text from All Quotes")
                                 : qsTr("Copy Selected Text (Use %1 Key to Copy from All Quotes)").arg(ctrlKeySymbol)
            onClicked: {
                if (ctrlPressed || ctrlAtPress)
                    resultItem.copyFromAllRequested()
                else
                    appHelper.setClipboardText(textItem.selectedText)
            }

            MouseArea {
                anchors.fill: parent
                enabled: copyButton.enabled
                onPressed: {
                    copyButton.ctrlAtPress = (mouse.modifiers & Qt.ControlModifier) !== 0
                    mouse.accepted = false
                }
            }
        }
        CheckBox {
            objectName: "selectAllBox"
            tooltip: qsTr("(De)Select All from This Quote")
            checked: textItem.length > 0 && textItem.selectionStart === 0
                     && textItem.selectionEnd === textItem.length
            onClicked: {
                if (checked) {
                    if (!(textItem.selectionStart === 0 && textItem.selectionEnd === textItem.length))
                        textItem.selectAll()
                } else {
                    textItem.deselect()
                }
            }
        }
    }

    TextEdit {
        id: textItem

        objectName: "passageText"
        Layout.fillWidth: true
        // Right of the memo and coding columns that the panel draws behind the items.
        Layout.leftMargin: resultItem.highlightsColumnWidth
                           + (resultItem.inQuery ? 0 : resultItem.memoColumnWidth)
        text: resultItem.answer
        // Answers are stored as rich text documents.
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: ApplicationStyle.source_text_color
        selectionColor: ApplicationStyle.link_color
        font.family: ApplicationStyle.source_text_font_family
        font.pixelSize: CentralManager.sourceFontSize

        onCursorRectangleChanged: {
            if (selectedText !== "")
                resultItem.cursorRectChanged(cursorRectangle.x, cursorRectangle.y,
                                             cursorRectangle.height, 0)
        }

        // A press inside a selection drags it; dropped on a motif of the canvas it is coded there,
        // at its place in the whole answer (the passage's offset added).
        MouseArea {
            id: dragArea

            property bool dragging: false
            property double pressTime: 0
            property bool foldedSearch: false

            objectName: "dragArea"
            anchors.fill: parent
            propagateComposedEvents: true
            cursorShape: dragging ? Qt.DragMoveCursor : Qt.IBeamCursor
            drag.target: dragging ? resultItem.dragItem : null
            drag.threshold: 0
            drag.smoothed: false

            function startDrag(mouse) {
                var item = resultItem.dragItem
                var point = textItem.mapToItem(item.parent, mouse.x, mouse.y)
                item.x = point.x - item.width / 2
                item.y = point.y - item.height / 2
                item.start = textItem.selectionStart + resultItem.offset
                item.length = textItem.selectionEnd - textItem.selectionStart
                item.sourceId = resultItem.sourceId
                item.questionId = resultItem.questionId
                item.opacity = 1
                item.Drag.active = true
                dragging = true
                pressTime = Date.now()
                if (CentralManager.showSearchPanel && !CentralManager.searchPanelMinimized) {
                    CentralManager.searchPanelMinimized = true
                    foldedSearch = true
                }
            }

            onPressed: {
                // Without the right to write no drag starts: the canvas takes no text.
                if (!resultItem.dragItem || !CentralManager.canMutate) {
                    mouse.accepted = false
                    return
                }
                var position = textItem.positionAt(mouse.x, mouse.y)
                if (position > textItem.selectionStart && position <= textItem.selectionEnd
                        && textItem.selectedText.trim() !== "")
                    startDrag(mouse)
                else
                    mouse.accepted = false
            }
            onReleased: {
                if (Date.now() - pressTime < 800)
                    textItem.deselect()
                var item = resultItem.dragItem
                if (item && dragging) {
                    if (foldedSearch) {
                        CentralManager.searchPanelMinimized = false
                        foldedSearch = false
                    }
                    dragging = false
                    item.Drag.drop()
                    item.Drag.active = false
                    item.opacity = 0
                }
                mouse.accepted = false
            }
        }
    }

    RowLayout {
        objectName: "footerRow"
        Layout.fillWidth: true
        spacing: Units.dp(4)

        Item {
            Layout.preferredWidth: resultItem.highlightsColumnWidth
                                   + (resultItem.inQuery ? 0 : resultItem.memoColumnWidth)
            Layout.preferredHeight: 1
        }
        IconButton {
            id: afterButton

            objectName: "afterButton"
            size: 24
            visible: resultItem.expandable
            iconSource: U.iconSourceForTheme("ellipsis", CentralManager.darkTheme)
            onClicked: resultItem.loadMoreAfter()
        }
        Image {
            source: "qrc:///qml/images/list_item_quote.png"
            sourceSize: Qt.size(16, 16)
        }
        Text {
            objectName: "sourceLabel"
            Layout.fillWidth: true
            text: resultItem.source
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ApplicationStyle.source_text_color
            font.pixelSize: 12
            font.italic: true
        }
    }
}
