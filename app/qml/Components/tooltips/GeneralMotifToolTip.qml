import QtQuick 2.15
import ".."

// A motif's tool tip: its colour and title, its description, optionally how many codings
// overlap, and its codings per source over all codings of that source.
ToolTip {
    id: tip

    // The motif shown; 0 or less shows nothing.
    property int motifId: -1
    // Overlapping codings to show; -1 hides the row.
    property int overlap: -1
    // How far hosts place the tip from the pointer.
    readonly property real standardOffset: Units.dp(30)
    // The widest the content grows; hosts give half of the main screen's left column.
    property real maximumWidth: Units.dp(270)

    readonly property bool shown: motifId > 0
    property var _motif: null
    property var _rows: []

    function _read() {
        if (motifId <= 0)
            return
        var motif = tpjFile.motif(motifId)
        _motif = motif && motif.motifId > 0 ? motif : null
        _rows = typeof tpjFile.highlightsOverviewPerSourceForMotif === "function"
                ? tpjFile.highlightsOverviewPerSourceForMotif(motifId) : []
    }

    fadingIn: shown
    opacity: shown ? 1 : 0
    visible: opacity > 0
    onMotifIdChanged: _read()
    Component.onCompleted: _read()

    implementation: Component {
        Column {
            id: content

            readonly property string title: tip._motif && tip._motif.title !== ""
                                            ? tip._motif.title : qsTr("Untitled")
            readonly property string description: tip._motif ? tip._motif.description : ""
            readonly property real _wanted: Math.max(header.implicitWidth, noCodings.implicitWidth,
                                                     descriptionText.implicitWidth,
                                                     overlapRow.implicitWidth, rows.widest)

            width: Math.min(tip.maximumWidth, Math.max(Units.dp(150), _wanted))
            spacing: Units.dp(6)

            Row {
                id: header

                objectName: "toolTipHeader"
                anchors.right: parent.right
                spacing: Units.dp(8)
                layoutDirection: Qt.RightToLeft

                Rectangle {
                    width: Units.dp(28)
                    height: width
                    radius: width / 2
                    color: tip._motif ? tip._motif.color : "white"
                }
                Text {
                    objectName: "toolTipTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, tip.maximumWidth - Units.dp(36))
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: content.title
                    textFormat: Text.PlainText
                    color: "white"
                }
            }

            Text {
                id: descriptionText

                objectName: "toolTipDescription"
                width: parent.width
                visible: content.description !== ""
                text: content.description
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                color: "white"
                font.pixelSize: Units.dp(13)
            }

            Rectangle {
                width: parent.width
                height: Units.dp(1)
                color: "white"
                opacity: 0.5
            }

            Row {
                id: overlapRow

                objectName: "toolTipOverlap"
                visible: tip.overlap >= 0
                spacing: Units.dp(8)

                Text {
                    text: qsTr("Overlapping codes:")
                    textFormat: Text.PlainText
                    color: "white"
                }
                Text {
                    text: tip.overlap
                    textFormat: Text.PlainText
                    color: "white"
                }
            }

            Rectangle {
                visible: tip.overlap >= 0
                width: parent.width
                height: Units.dp(1)
                color: "white"
                opacity: 0.5
            }

            Text {
                id: noCodings

                objectName: "toolTipNoCodings"
                visible: tip._rows.length === 0
                text: qsTr("No codings in any highlights.")
                textFormat: Text.PlainText
                color: "white"
            }

            Column {
                id: rows

                property real widest: 0

                function measure() {
                    var widest = 0
                    for (var i = 0; i < sourceRows.count; ++i) {
                        var row = sourceRows.itemAt(i)
                        if (row)
                            widest = Math.max(widest, row.implicitWidth)
                    }
                    rows.widest = widest
                }

                width: parent.width
                spacing: Units.dp(4)

                Repeater {
                    id: sourceRows

                    objectName: "toolTipRows"
                    model: tip._rows
                    onItemAdded: rows.measure()
                    onItemRemoved: rows.measure()

                    delegate: Item {
                        readonly property string countText: modelData.motifHighlights + "/"
                                                             + modelData.sourceHighlights
                        implicitWidth: sourceTitle.implicitWidth + Units.dp(12)
                                       + count.implicitWidth
                        width: rows.width
                        height: Math.max(sourceTitle.height, count.height)

                        Text {
                            id: sourceTitle

                            width: parent.width - count.width - Units.dp(12)
                            text: modelData.sourceTitle
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            color: "white"
                        }
                        Text {
                            id: count

                            objectName: "toolTipCount"
                            anchors.right: parent.right
                            text: parent.countText
                            textFormat: Text.PlainText
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
