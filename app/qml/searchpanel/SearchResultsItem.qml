import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Components"

// One found or coded passage: the question above it (when shown), its text, and its source.
ColumnLayout {
    id: resultItem

    property var modelData
    property bool showQuestion: true
    property int highlightsColumnWidth: CentralManager.highlightsColumnWidth
    property int questionId: -1
    property int sourceId: -1
    property bool inQuery: false
    property string answer: ""
    property string question: ""
    property string source: ""
    property int offset: 0
    property bool expandable: true
    property bool simpleLoadMore: false
    readonly property bool hasSelectedText: textItem.selectedText !== ""
    readonly property string selectedText: textItem.selectedText

    signal copyFromAllRequested()
    signal selectFromAllRequested()
    signal cursorRectChanged(int x, int y, int cursorHeight, int questionHeight)

    function selectItem() {
        textItem.selectAll()
    }

    function deselectItem() {
        textItem.deselect()
    }

    spacing: Units.dp(4)

    Text {
        objectName: "questionLabel"
        visible: resultItem.showQuestion
        Layout.fillWidth: true
        Layout.leftMargin: resultItem.highlightsColumnWidth
        text: resultItem.question
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: ApplicationStyle.default_text_color
        font.pixelSize: 12
    }

    TextEdit {
        id: textItem

        objectName: "passageText"
        Layout.fillWidth: true
        Layout.leftMargin: resultItem.highlightsColumnWidth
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
    }

    Text {
        objectName: "sourceLabel"
        Layout.fillWidth: true
        Layout.leftMargin: resultItem.highlightsColumnWidth
        text: resultItem.source
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: ApplicationStyle.source_text_color
        font.pixelSize: 12
        font.italic: true
    }
}
