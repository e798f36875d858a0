import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Tessaro 1.2
import "../../Components"
import "../../Components/tooltips"
import "../../controls"
import "../../controls/Buttons"
import "../../Source"
import ".."

// Edits the text of one answer (in free-flow mode a source's text) with its codings kept on the
// same words: the change tracker moves them along with every edit and saves the new text with
// the moved codings as one step of the undo stack.
Item {
    id: editor

    property var dialogBase: null
    property int answerId: -1
    property int cursor: 0
    readonly property real dialogOpacity: dialogBase ? dialogBase.opacity : 0
    readonly property alias textEdit: textEdit
    readonly property alias tracker: tracker
    readonly property alias view: view
    readonly property real highlightsColumnWidth: CentralManager.highlightsColumnWidth
    // Set while the editor moves the cursor itself and scrolls to it in its own way.
    property bool _placingCursor: false
    // Set from the scroll to the clicked line until the cursor is put there.
    property bool _cursorToLine: false
    readonly property int hoveredHighlight: bar.hoveredHighlight

    // The undo manager of the program, under a name that the tracker's own property does not hide.
    readonly property var _undoManager: undoManager

    objectName: "editAnswerDialog"
    // The main window gives it 90 % of its own size.
    width: Units.dp(900)
    height: Units.dp(650)

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    function save() {
        saveButton.enabled = false
        tracker.saveChanges()
        close()
    }

    function __update() {
        if (answerId <= 0 || dialogOpacity !== 1)
            return
        var answer = tpjFile.answer(answerId)
        // The markup as stored: the answer's "answer" is its document written out again, which
        // reads back with a line feed in front of a text in the rich-text answer form and would
        // put every coding one character off.
        var stored = tpjFile.answer(answer.sourceId, answer.questionId)
        var markup = stored && stored.answer !== undefined ? stored.answer : answer.answer
        _placingCursor = true
        textEdit.setAnswer(answer.questionId, answer.sourceId, markup, 0)
        textEdit.cursorPosition = 0
        _placingCursor = false
        scrollTimer.restart()
    }

    function _scrollTo(y) {
        var flickable = view.flickableItem
        var bottom = Math.max(0, flickable.contentHeight - flickable.height)
        scrollAnimation.to = Math.max(0, Math.min(y, bottom))
        scrollAnimation.restart()
    }

    function _moveCursor(position) {
        _placingCursor = true
        textEdit.cursorPosition = position
        _placingCursor = false
    }

    function _pageUp() {
        var flickable = view.flickableItem
        var rectangle = textEdit.cursorRectangle
        if (flickable.contentY > flickable.height) {
            _scrollTo(flickable.contentY - flickable.height)
            _moveCursor(textEdit.positionAt(rectangle.x, rectangle.y - flickable.height))
        } else {
            _scrollTo(0)
            _moveCursor(0)
        }
    }

    function _pageDown() {
        var flickable = view.flickableItem
        var rectangle = textEdit.cursorRectangle
        if (flickable.contentHeight - flickable.contentY > 2 * flickable.height) {
            _moveCursor(textEdit.positionAt(rectangle.x,
                                            rectangle.y + rectangle.height + flickable.height))
            _scrollTo(flickable.contentY + flickable.height)
        } else {
            _scrollTo(flickable.contentHeight)
            _moveCursor(textEdit.length)
        }
    }

    onAnswerIdChanged: __update()
    onDialogOpacityChanged: __update()
    Component.onCompleted: textEdit.forceActiveFocus()

    DialogInnerBackground {}

    Timer {
        id: scrollTimer

        interval: 100
        onTriggered: {
            editor._cursorToLine = true
            editor._scrollTo(textEdit.positionToRectangle(editor.cursor).y)
        }
    }

    NumberAnimation {
        id: scrollAnimation

        target: view.flickableItem
        property: "contentY"
        duration: 300
        easing.type: Easing.InOutCubic
        // Typing goes on where the user clicked, on the line now at the top.
        onStopped: {
            if (!editor._cursorToLine)
                return
            editor._cursorToLine = false
            editor._moveCursor(Math.max(0, Math.min(editor.cursor, textEdit.length)))
        }
    }

    DocumentChangeTracker {
        id: tracker

        target: textEdit
        undoManager: editor._undoManager
    }

    Column {
        id: content

        width: parent.width * 0.9
        height: parent.height * 0.9
        anchors.centerIn: parent
        spacing: ApplicationStyle.default_margin

        Text {
            id: title

            text: CentralManager.singleQuestionMode ? qsTr("Edit Source Text") : qsTr("Edit Answer")
            font.pixelSize: ApplicationStyle.dialog_header_font_size
            color: ApplicationStyle.dialog_text_color
        }

        Item {
            id: viewArea

            width: parent.width
            height: content.height - title.height - formatRow.height - buttonRow.height
                    - 3 * content.spacing

            Rectangle {
                x: Math.max(50, editor.highlightsColumnWidth)
                width: parent.width - x
                height: parent.height
                radius: 3
                color: ApplicationStyle.source_background_color
            }

            ScrollView {
                id: view

                objectName: "answerView"
                anchors.fill: parent
                horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff

                Row {
                    id: textRow

                    width: view.viewport.width

                    Item {
                        id: barColumn

                        width: editor.highlightsColumnWidth
                        height: textEdit.height

                        HighlightsBar {
                            id: bar

                            objectName: "codingsBar"
                            anchors.fill: parent
                            model: textEdit.highlightsModel
                            columns: Math.max(1, textEdit.highlightsModel.columns)
                        }
                    }

                    TessaroTextEdit {
                        id: textEdit

                        objectName: "answerTextEdit"
                        width: textRow.width - barColumn.width
                        height: Math.max(preferredHeight, viewArea.height * 0.6)
                        readOnly: false
                        textFormat: TextEdit.RichText
                        persistentSelection: true
                        currentHighlight: editor.hoveredHighlight

                        onAnswerPreloaded: {
                            tracker.trackChanges = true
                            tracker.loadInitialHighlights()
                        }
                        onCursorRectangleChanged: {
                            if (editor._placingCursor)
                                return
                            var flickable = view.flickableItem
                            if (cursorRectangle.y < flickable.contentY)
                                flickable.flick(0, 500)
                            else if (cursorRectangle.y
                                     >= Math.floor(flickable.contentY + flickable.height))
                                flickable.flick(0, -500)
                        }
                        Keys.onPressed: {
                            if (event.key === Qt.Key_PageUp) {
                                editor._pageUp()
                                event.accepted = true
                            } else if (event.key === Qt.Key_PageDown) {
                                editor._pageDown()
                                event.accepted = true
                            }
                        }
                    }
                }
            }

            DropArea {
                anchors.fill: parent
                onDropped: {
                    if (drop.hasText) {
                        textEdit.insert(textEdit.cursorPosition, drop.text)
                        drop.accept()
                    }
                }
            }
        }

        Row {
            id: formatRow

            spacing: ApplicationStyle.default_margin / 2

            Repeater {
                model: [
                    { name: "boldButton", label: "<b>B</b>", apply: "setBold" },
                    { name: "italicButton", label: "<i>I</i>", apply: "setItalic" },
                    { name: "underlineButton", label: "<u>U</u>", apply: "setUnderline" }
                ]

                Button {
                    objectName: modelData.name
                    width: Units.dp(36)
                    height: Units.dp(30)
                    text: modelData.label
                    enabled: textEdit.textFormat === TextEdit.RichText
                    activeFocusOnPress: false
                    onClicked: {
                        if (textEdit.selectionStart !== textEdit.selectionEnd)
                            textEdit[modelData.apply](textEdit.selectionStart, textEdit.selectionEnd)
                    }
                    style: ButtonStyle {
                        background: Rectangle {
                            color: control.pressed ? Qt.darker(ApplicationStyle.orrange_button_color, 1.2)
                                                   : ApplicationStyle.orrange_button_color
                        }
                        label: Text {
                            text: control.text
                            textFormat: Text.StyledText
                            color: "black"
                            font.pixelSize: Units.dp(16)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }

        Row {
            id: buttonRow

            anchors.right: parent.right
            spacing: ApplicationStyle.default_margin

            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: editor.close()
            }

            StyledButton {
                id: saveButton

                objectName: "saveButton"
                text: qsTr("Save")
                onClicked: editor.save()
            }
        }
    }

    HighlightToolTip {
        id: toolTip

        z: 100
        opacity: 0.8
    }

    Connections {
        target: CentralManager

        function onNotifyHighlightHovered() {
            toolTip.highlightId = editor.hoveredHighlight
        }
    }
}
