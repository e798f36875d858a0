import QtQuick 2.15
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../../controls/Window"

// The query screen: a place for the tool bar, the criteria, one or (in comparison mode) two
// result panels, and a status bar with the totals. The tool bar runs query() and report().
Item {
    id: screen

    property var leftResult: []
    property var rightResult: []
    // The largest number of codings of one motif in any result so far; it never falls.
    property int mostHighlightsInAMotif: 0
    property int leftHighlightsCount: 0
    property int rightHighlightsCount: 0
    property real actionHeight: Units.dp(70)
    readonly property alias queryPanel: queryPanel
    readonly property alias leftPanel: leftPanel
    readonly property alias rightPanel: rightPanel
    readonly property alias statusBar: statusBar

    // Runs the left query (and in comparison mode the right one) and shows the results: the
    // main side by descending number of codings, the other side in the main side's motif order.
    function query(twoPane, sortByLeft) {
        var left = tpjFile.motifsWithHighlightsAndCriteria(queryPanel.serializeLeftQuery())
        var right = twoPane ? tpjFile.motifsWithHighlightsAndCriteria(queryPanel.serializeRightQuery())
                            : []
        var most = mostHighlightsInAMotif
        var totals = [0, 0]
        var sides = [left, right]
        for (var side = 0; side < 2; ++side) {
            for (var i = 0; i < sides[side].length; ++i) {
                var count = sides[side][i].highlights.length
                totals[side] += count
                most = Math.max(most, count)
            }
        }
        mostHighlightsInAMotif = most
        var leftIsMain = !twoPane || sortByLeft
        var ordered = orderResults(leftIsMain ? left : right, leftIsMain ? right : left)
        leftResult = leftIsMain ? ordered.main : ordered.other
        rightResult = leftIsMain ? ordered.other : ordered.main
        leftHighlightsCount = totals[0]
        rightHighlightsCount = totals[1]
    }

    // The main rows by descending number of codings; the other rows by the position of their
    // motif among them, rows whose motif the main side lacks first, equal ones in their order.
    function orderResults(main, other) {
        var sortedMain = Utils.sortBy(main, function (row) { return -row.highlights.length })
        var positions = {}
        for (var i = 0; i < sortedMain.length; ++i) {
            var id = sortedMain[i].motif.motifId
            if (positions[id] === undefined)
                positions[id] = i
        }
        var sortedOther = Utils.sortBy(other, function (row) {
            var position = positions[row.motif.motifId]
            return position === undefined ? -1 : position
        })
        return { main: sortedMain, other: sortedOther }
    }

    // Starts a report of the left or the right query's criteria.
    function report(leftQuery) {
        CentralManager.reportCriteria = leftQuery ? queryPanel.serializeLeftQuery()
                                                  : queryPanel.serializeRightQuery()
        CentralManager.reportRequested()
    }

    function _clearResults() {
        leftResult = []
        rightResult = []
        leftHighlightsCount = 0
        rightHighlightsCount = 0
    }

    Component.onCompleted: if (CentralManager.showQueryScreen) queryPanel.reload()

    Connections {
        target: CentralManager

        function onShowQueryScreenChanged() {
            if (CentralManager.showQueryScreen)
                queryPanel.reload()
        }
        function onHasFileOpenChanged() {
            screen._clearResults()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ApplicationStyle.canvas_background_color
    }

    Item {
        id: toolBarPlace

        width: parent.width
        height: screen.actionHeight
    }

    Item {
        id: panelArea

        anchors.top: toolBarPlace.bottom
        width: parent.width
        height: CentralManager.showQueryPanelInQueryScreen
                ? Math.min(screen.height / 2, queryPanel.contentHeight) : 0
        clip: true

        Behavior on height { NumberAnimation { duration: 200 } }

        QueryPanel {
            id: queryPanel

            objectName: "queryPanel"
            width: parent.width
            height: Math.min(screen.height / 2, contentHeight)
            y: CentralManager.showQueryPanelInQueryScreen ? 0 : -height

            Behavior on y { NumberAnimation { duration: 200 } }
        }
    }

    Item {
        id: resultsArea

        anchors.top: panelArea.bottom
        anchors.bottom: statusBar.top
        width: parent.width

        QueryResultsPanel {
            id: leftPanel

            objectName: "leftResultsPanel"
            width: CentralManager.twoPaneQuery ? parent.width / 2 : parent.width
            height: parent.height
            rows: screen.leftResult
            mostHighlightsInAMotif: screen.mostHighlightsInAMotif
            onMotifsListContentYChanged: if (CentralManager.twoPaneQuery)
                                             rightPanel.motifsListContentY = motifsListContentY
        }

        QueryResultsPanel {
            id: rightPanel

            objectName: "rightResultsPanel"
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            visible: CentralManager.twoPaneQuery
            rows: screen.rightResult
            mostHighlightsInAMotif: screen.mostHighlightsInAMotif
            onMotifsListContentYChanged: if (CentralManager.twoPaneQuery)
                                             leftPanel.motifsListContentY = motifsListContentY
        }
    }

    StatusBar {
        id: statusBar

        objectName: "queryStatusBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Units.dp(34)
        showSlider: false
        permanentMessage: CentralManager.twoPaneQuery
                          ? qsTr("Left Query Highlights: %1 / Right Query Highlights: %2")
                            .arg(screen.leftHighlightsCount).arg(screen.rightHighlightsCount)
                          : qsTr("Main Query Highlights: %1").arg(screen.leftHighlightsCount)
    }
}
