import QtQuick 2.15
import "../Components"
import "../controls/Window"

// One memo beside the text: its icon and, while the memo column is open, its text in a yellow
// note that edits in place. Leaving a changed note stores it as one undo step.
Item {
    id: memoItem

    property int iconSize: -1
    property int memoId: -1
    property string text
    property bool expanded: CentralManager.showMemosPanel && !CentralManager.showQueryScreen
    readonly property bool focused: !CentralManager.hasUserSelectedText
                                    && CentralManager.currentMemoId === memoId
    // The bar that holds the item, and the item's row there.
    property Item bar: null
    property int index: -1
    readonly property alias editor: editor

    // Makes the memo current, also when it is current already, so that listeners see a change.
    function makeCurrent(id) {
        CentralManager.currentMemoId = -1
        CentralManager.currentMemoId = id
    }

    // The next memo drawn on the same line: the first after this one, else the first before.
    function sameLineNeighbour() {
        if (!bar)
            return null
        var items = bar.items
        for (var i = index + 1; i < items.count; ++i) {
            var after = items.itemAt(i)
            if (after && after.y === y)
                return after
        }
        for (var j = 0; j < index; ++j) {
            var before = items.itemAt(j)
            if (before && before.y === y)
                return before
        }
        return null
    }

    function iconClicked() {
        if (expanded && CentralManager.currentMemoId === memoId) {
            var neighbour = sameLineNeighbour()
            if (neighbour) {
                makeCurrent(neighbour.memoId)
                return
            }
        }
        CentralManager.hasUserSelectedText = false
        makeCurrent(memoId)
    }

    function openMenu(item) {
        if (memoId > 0)
            menu.open(item)
    }

    width: note.width + icon.width
    height: Math.max(note.height, icon.height)
    z: editor.activeFocus ? 1 : 0

    // The memo and its text when the editor took the focus: rows may shift under a focused
    // editor when memos before it come or go, and the edit belongs to the memo it began on.
    property int _editingId: -1
    property string _editingText
    // An edit sent to be stored whose stored memo has not come back yet: the note shows it
    // meanwhile, not the older text that its row still holds.
    property int _sentId: -1
    property string _sentText

    // Shows the value in the note, unless the user is typing in it or the note is editing another
    // memo than its row's.
    function _show(value) {
        if (editor.activeFocus) {
            if (editor.text !== _editingText || _editingId !== memoId)
                return
            _editingText = value
        }
        editor.text = value
    }

    // Shows the row's text, unless it is older than an edit of the memo that is on its way.
    function _showRow() {
        if (_sentId > 0 && _sentId === memoId && text !== _sentText)
            return
        _sentId = -1
        _show(text)
    }

    onTextChanged: _showRow()
    onMemoIdChanged: _showRow()

    // The memo as stored, by this user's edit, undo or redo or by another user: an edit that was
    // on its way has come back.
    Connections {
        target: tpjFile

        function onMemoSaved(memo) {
            if (memo.memoId !== memoItem._sentId)
                return
            memoItem._sentId = -1
            if (memo.memoId === memoItem.memoId)
                memoItem._show(memo.content)
        }
    }

    onFocusedChanged: {
        if (focused) {
            // After the change has settled: taking the focus makes the memo current again.
            Qt.callLater(function () {
                if (memoItem.focused)
                    editor.forceActiveFocus()
            })
            icon.opacity = 1
        }
    }

    Rectangle {
        id: note

        objectName: "memoNote"
        width: memoItem.expanded ? CentralManager.memoColumnSize - 2 : 0
        height: memoItem.expanded ? editor.contentHeight + 2 * 5 : 0
        opacity: editor.opacity
        visible: memoItem.expanded
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#fff201" }
            GradientStop { position: 1.0; color: "#fffb41" }
        }

        TextEdit {
            id: editor

            objectName: "memoEditor"
            anchors.fill: parent
            anchors.margins: 5
            text: memoItem.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font {
                family: ApplicationStyle.source_text_font_family
                pointSize: CentralManager.sourceFontSize
            }
            color: "black"
            opacity: activeFocus ? 1 : 0.9
            readOnly: !CentralManager.canMutate
            visible: memoItem.expanded
            enabled: memoItem.expanded

            onActiveFocusChanged: {
                if (activeFocus) {
                    memoItem._editingId = memoItem.memoId
                    memoItem._editingText = text
                    CentralManager.currentMemoId = memoItem.memoId
                    return
                }
                if (CentralManager.currentMemoId === memoItem.memoId)
                    CentralManager.currentMemoId = -1
                var edited = text
                if (edited === memoItem._editingText || memoItem._editingId < 1) {
                    // Nothing typed: the note shows its row's text, which may have changed.
                    memoItem._showRow()
                    return
                }
                // What was typed stays shown until the stored memo comes back; a note whose row
                // has come to hold another memo shows that memo.
                if (memoItem._editingId === memoItem.memoId) {
                    if (edited !== memoItem.text) {
                        memoItem._sentId = memoItem._editingId
                        memoItem._sentText = edited
                    }
                } else {
                    text = memoItem.text
                }
                var memo = tpjFile.memo(memoItem._editingId)
                memo.content = edited
                memo.author = CentralManager.currentAuthor
                undoManager.updateMemo(memo)
            }

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: {
                    CentralManager.hasUserSelectedText = false
                    memoItem.makeCurrent(memoItem.memoId)
                }
                onLongPressed: memoItem.openMenu(note)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: memoItem.openMenu(note)
            }
        }
    }

    Image {
        id: icon

        objectName: "memoIcon"
        anchors.left: note.right
        width: memoItem.iconSize
        height: memoItem.iconSize
        sourceSize: Qt.size(memoItem.iconSize > 0 ? memoItem.iconSize : 1,
                            memoItem.iconSize > 0 ? memoItem.iconSize : 1)
        source: memoItem.focused ? "qrc:///qml/images/memo-icon-toggled.png"
                                 : "qrc:///qml/images/memo-icon.png"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onEntered: {
                CentralManager.currentMemoId = memoItem.memoId
                icon.opacity = 0.95
            }
            onExited: {
                CentralManager.currentMemoId = -1
                icon.opacity = 1
            }
            onClicked: {
                if (mouse.button === Qt.RightButton)
                    memoItem.openMenu(icon)
                else
                    memoItem.iconClicked()
            }
            onPressAndHold: memoItem.openMenu(icon)
            onDoubleClicked: CentralManager.showMemosPanel = !CentralManager.showMemosPanel
        }
    }

    ToolMenu {
        id: menu

        objectName: "memoMenu"

        ToolMenuItem {
            objectName: "removeMemo"
            text: qsTr("Remove Memo")
            enabled: CentralManager.canMutate
            onTriggered: undoManager.deleteMemo(memoItem.memoId)
        }
    }
}
