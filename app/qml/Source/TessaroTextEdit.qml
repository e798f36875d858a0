import QtQuick 2.15
import Tessaro 1.2
import "../Components"

// The source text item as every panel uses it: word-wrapped, selectable by mouse, in the
// source font and colours. The panels size it by preferredHeight, which follows the content
// height once the content size has settled.
TessaroTextEditBase {
    id: textEdit

    // The height that the panels give the item: the content height.
    property int preferredHeight: 0

    lineHeight: CentralManager.lineHeight
    wrapMode: TextEdit.WordWrap
    selectByMouse: true
    font {
        pointSize: CentralManager.sourceFontSize
        family: ApplicationStyle.source_text_font_family
    }
    color: ApplicationStyle.source_text_color
    selectionColor: "#80B3DB"
    selectedTextColor: "black"

    onContentSizeChanged: heightOptimiserTimer.restart()

    Timer {
        id: heightOptimiserTimer

        interval: 0
        repeat: false
        onTriggered: {
            if (textEdit.preferredHeight !== textEdit.contentHeight)
                textEdit.preferredHeight = textEdit.contentHeight
        }
    }
}
