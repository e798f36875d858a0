import QtQuick 2.15
import QtQuick.Layouts 1.15
import Tessaro 1.0
import "../../Components"

// The criteria of the query screen: the main (left) query and, in comparison mode, the right
// one beside it, each a list of criterion rows that starts with one empty row.
Rectangle {
    id: panel

    property var highlightAuthors: []
    property var motifAuthors: []
    property var groups: []
    property var sources: []
    readonly property alias metadataKeys: metadataKeysModel
    readonly property alias leftRepeater: leftRepeater
    readonly property alias rightRepeater: rightRepeater
    readonly property alias leftRows: leftRows
    readonly property alias rightRows: rightRows
    readonly property real contentHeight: columns.implicitHeight + 2 * ApplicationStyle.default_margin

    // Reads the choices of the rows from the session: authors, groups, sources, metadata keys.
    function reload() {
        highlightAuthors = tpjFile.highlightsAuthors().map(_authorChoice)
        motifAuthors = tpjFile.motifsAuthors().map(_authorChoice)
        groups = tpjFile.groups().map(function (group) {
            return { text: group.groupId + ": " + group.title, value: group.groupId }
        })
        sources = tpjFile.sources().map(function (source) {
            return { text: source.sourceId + ": " + source.title, value: source.sourceId }
        })
        metadataKeysModel.items = tpjFile.metadataKeys()
    }

    function serializeLeftQuery() {
        return _serialize(leftRepeater)
    }

    function serializeRightQuery() {
        return _serialize(rightRepeater)
    }

    function _authorChoice(author) {
        return { text: String(author), value: String(author) }
    }

    // The rows' criteria in the order the rows are shown; rows that yield nothing are left out.
    function _serialize(repeater) {
        var criteria = []
        for (var i = 0; i < repeater.count; ++i) {
            var item = repeater.itemAt(i)
            var criterion = item ? item.serializeQuery() : null
            if (criterion !== null)
                criteria.push(criterion)
        }
        return criteria
    }

    color: ApplicationStyle.main_color
    clip: true

    VariantListModel {
        id: metadataKeysModel
    }

    ListModel {
        id: leftRows

        ListElement { empty: true }
    }

    ListModel {
        id: rightRows

        ListElement { empty: true }
    }

    RowLayout {
        id: columns

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_margin
        spacing: ApplicationStyle.default_margin

        Column {
            id: leftColumn

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 1
            spacing: Units.dp(4)

            Text {
                objectName: "leftQueryLabel"
                text: CentralManager.twoPaneQuery ? qsTr("Left Query:") : qsTr("Main Query:")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }

            CustomRepeater {
                id: leftRepeater

                objectName: "leftRepeater"
                model: leftRows
                delegate: QueryCriterionDelegate {
                    width: leftColumn.width
                    rowIndex: index
                    rowCount: leftRows.count
                    rowsModel: leftRows
                    highlightAuthors: panel.highlightAuthors
                    motifAuthors: panel.motifAuthors
                    groups: panel.groups
                    sources: panel.sources
                    metadataKeys: metadataKeysModel.items
                }
            }
        }

        Column {
            id: rightColumn

            visible: CentralManager.twoPaneQuery
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 1
            spacing: Units.dp(4)

            Text {
                text: qsTr("Right Query:")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }

            CustomRepeater {
                id: rightRepeater

                objectName: "rightRepeater"
                model: rightRows
                delegate: QueryCriterionDelegate {
                    width: rightColumn.width
                    rowIndex: index
                    rowCount: rightRows.count
                    rowsModel: rightRows
                    highlightAuthors: panel.highlightAuthors
                    motifAuthors: panel.motifAuthors
                    groups: panel.groups
                    sources: panel.sources
                    metadataKeys: metadataKeysModel.items
                }
            }
        }
    }
}
