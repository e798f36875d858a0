import QtQuick 2.15
import ".."

// The tooltip over the codings bar: the title of the hovered coding's motif.
ToolTip {
    id: tip

    property int highlightId: -1
    readonly property real standardOffset: Units.dp(20)
    readonly property string motifTitle: {
        if (highlightId === -1)
            return ""
        var motifId = tpjFile.highlight(highlightId).motifId
        var title = motifId > 0 ? tpjFile.motif(motifId).title : ""
        return title !== undefined && title !== "" ? title : qsTr("Untitled")
    }

    visible: highlightId !== -1

    implementation: Component {
        Column {
            width: Math.max(Units.dp(50), label.implicitWidth)
            spacing: Units.dp(4)

            Text {
                id: label

                objectName: "highlightToolTipTitle"
                text: tip.motifTitle
                textFormat: Text.PlainText
                color: "white"
            }
        }
    }
}
