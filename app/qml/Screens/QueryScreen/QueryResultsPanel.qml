import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import Tessaro 1.0
import "../../Components"
import "../../controls/Buttons"
import "../../searchpanel"

// One side of the query results: the motifs with their numbers of codings on the left, the
// codings of the selected motif on the right.
Item {
    id: panel

    // Rows of {motif, highlights}.
    property var rows: []
    property int mostHighlightsInAMotif: 0
    property int selectedIndex: -1
    property alias motifsListContentY: motifsList.contentY
    readonly property alias motifsList: motifsList
    readonly property alias quotes: quotes
    readonly property var selectedRow: selectedIndex >= 0 && selectedIndex < rows.length
                                       ? rows[selectedIndex] : null
    readonly property string emptyQuotesText: selectedRow === null ? qsTr("Select Motif to See Quotes")
                                             : selectedRow.highlights.length === 0
                                               ? qsTr("No Quotes to Display") : ""

    // The diameter of a row's circle: 10 without codings anywhere, else growing with the row's
    // share of the largest number of codings of one motif.
    function circleDiameter(count) {
        if (mostHighlightsInAMotif === 0)
            return 10
        return (Units.dp(40) - 10) * count / mostHighlightsInAMotif + 10
    }

    function select(index) {
        selectedIndex = selectedIndex === index ? -1 : index
    }

    function copySelectedParts() {
        appHelper.setClipboardText(quotes.getSelectedText())
    }

    onRowsChanged: selectedIndex = -1
    onSelectedRowChanged: quotesModel.items = selectedRow !== null ? selectedRow.highlights : []

    VariantListModel {
        id: quotesModel

        simplifiedItemManagement: true
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        Item {
            Layout.minimumWidth: Units.dp(250)
            Layout.maximumWidth: 400
            width: Units.dp(300)

            ListView {
                id: motifsList

                objectName: "motifsList"
                anchors.fill: parent
                clip: true
                model: panel.rows
                delegate: Item {
                    id: motifRow

                    readonly property var row: modelData
                    readonly property int codings: row.highlights.length
                    readonly property bool selected: panel.selectedIndex === index
                    readonly property alias circle: circle

                    objectName: "motifRow" + index
                    width: motifsList.width
                    height: Units.dp(48)

                    Rectangle {
                        id: circle

                        objectName: "circle"
                        x: Units.dp(10) + (Units.dp(40) - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: panel.circleDiameter(motifRow.codings)
                        height: width
                        radius: width / 2
                        color: motifRow.row.motif.color
                    }

                    Text {
                        objectName: "title"
                        anchors.left: parent.left
                        anchors.leftMargin: Units.dp(60)
                        anchors.right: countText.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: motifRow.row.motif.title !== "" ? motifRow.row.motif.title
                                                              : qsTr("untitled")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ApplicationStyle.default_text_color
                        font.pointSize: 20
                        font.underline: motifRow.selected
                    }

                    Text {
                        id: countText

                        objectName: "count"
                        anchors.right: parent.right
                        anchors.rightMargin: Units.dp(10)
                        anchors.verticalCenter: parent.verticalCenter
                        text: motifRow.codings
                        color: ApplicationStyle.default_text_color
                        font.pointSize: 20
                        font.underline: motifRow.selected
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.select(index)
                    }
                }
            }

            Text {
                objectName: "noMotifsText"
                anchors.centerIn: parent
                visible: panel.rows.length === 0
                text: qsTr("No Motifs to Display")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }

        Item {
            Layout.fillWidth: true

            Rectangle {
                objectName: "highlightsBand"
                anchors.left: parent.left
                anchors.top: quotesHeader.bottom
                anchors.bottom: parent.bottom
                width: CentralManager.highlightsColumnWidth
                color: ApplicationStyle.highlights_bar_color
            }

            RowLayout {
                id: quotesHeader

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Units.dp(4)
                visible: panel.emptyQuotesText === ""
                height: visible ? implicitHeight : 0

                Item { Layout.fillWidth: true }

                IconButton {
                    objectName: "copySelectedParts"
                    text: qsTr("Copy Selected Parts")
                    tooltip: qsTr("Copy Selected Parts")
                    iconSource: "qrc:///qml/images/copy_pressed.png"
                    enabled: quotes.hasSelectedText
                    onClicked: panel.copySelectedParts()
                }

                CheckBox {
                    id: selectAllBox

                    objectName: "selectAllBox"
                    checked: quotes.hasSelectedText
                    tooltip: checked ? qsTr("Deselect All") : qsTr("Select All")
                    onClicked: {
                        if (checked)
                            quotes.selectAll()
                        else
                            quotes.deselectAll()
                    }
                }
            }

            Flickable {
                id: quotesView

                objectName: "quotesView"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: quotesHeader.bottom
                anchors.bottom: parent.bottom
                clip: true
                contentHeight: quotesColumn.height
                visible: panel.emptyQuotesText === ""
                focus: true

                function scrollPage(direction) {
                    var limit = Math.max(0, contentHeight - height)
                    contentY = Math.min(limit, Math.max(0, contentY + direction * height))
                }

                Keys.onUpPressed: flick(0, 500)
                Keys.onDownPressed: flick(0, -500)
                Keys.onPressed: {
                    if (event.key === Qt.Key_PageUp) {
                        scrollPage(-1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_PageDown) {
                        scrollPage(1)
                        event.accepted = true
                    }
                }

                Column {
                    id: quotesColumn

                    width: quotesView.width
                    spacing: Units.dp(12)

                    QuotesRepeater {
                        id: quotes

                        objectName: "quotes"
                        model: quotesModel
                        sourceComponent: SearchResultsItem {
                            id: quote

                            readonly property var passage: modelData
                                                           ? tpjFile.partialAnswer(modelData.sourceId,
                                                                                   modelData.questionId,
                                                                                   modelData.start,
                                                                                   modelData.length)
                                                           : null

                            inQuery: true
                            showQuestion: false
                            expandable: false
                            questionId: modelData ? modelData.questionId : -1
                            sourceId: modelData ? modelData.sourceId : -1
                            offset: modelData ? modelData.start : 0
                            question: passage ? passage.question : ""
                            answer: passage ? passage.answer : ""
                            source: modelData ? tpjFile.sourceTitle(modelData.sourceId) : ""

                            onCursorRectChanged: {
                                var top = quote.mapToItem(quotesColumn, x, y).y
                                if (top < quotesView.contentY)
                                    quotesView.flick(0, 500)
                                else if (top + cursorHeight > quotesView.contentY + quotesView.height)
                                    quotesView.flick(0, -500)
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "emptyQuotesText"
                anchors.centerIn: parent
                visible: panel.emptyQuotesText !== ""
                text: panel.emptyQuotesText
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
        }
    }
}
