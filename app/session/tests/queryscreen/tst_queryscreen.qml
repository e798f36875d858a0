import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"
import "qrc:/qml/Screens/QueryScreen"

// The query screen's criteria rows, what they send, how results are ordered and drawn, and what
// a project change and a report do.
Item {
    id: host

    width: 1200
    height: 800

    Component {
        id: screenComponent

        MotifQueryScreen {
            width: host.width
            height: host.height
        }
    }

    SignalSpy {
        id: reportSpy

        target: CentralManager
        signalName: "reportRequested"
    }

    TestCase {
        id: test

        property var screen: null

        name: "QueryScreen"
        when: windowShown

        function init() {
            CentralManager.twoPaneQuery = false
            CentralManager.showQueryPanelInQueryScreen = true
            CentralManager.showQueryScreen = true
            screen = createTemporaryObject(screenComponent, host)
            verify(screen !== null)
            screen.queryPanel.reload()
            settle()
            compare(rows()[0].propertyType, -1)
        }

        // Waits until new rows have dropped the property type that their box chose itself and
        // the criteria panel has grown or shrunk to its content.
        function settle() {
            tryVerify(function () {
                return rows().every(function (row) { return row.ready && !isPolishScheduled(row) })
            })
            tryVerify(function () {
                var panel = screen.queryPanel
                return panel.height > 0 && Math.abs(panel.parent.height - panel.height) < 0.5
                        && Math.abs(panel.height - Math.min(screen.height / 2, panel.contentHeight)) < 0.5
            })
        }

        function cleanup() {
            CentralManager.showQueryScreen = false
            CentralManager.twoPaneQuery = false
            reportSpy.clear()
        }

        function save(name) {
            wait(100) // let the last change reach the screen
            if (screenshotFolder !== "")
                grabImage(screen).save(screenshotFolder + "/" + name)
        }

        function rows(right) {
            var repeater = right ? screen.queryPanel.rightRepeater : screen.queryPanel.leftRepeater
            var list = []
            for (var i = 0; i < repeater.count; ++i)
                list.push(repeater.itemAt(i))
            return list
        }

        // Chooses a property type and, for a choice list, the value at valueIndex; for an
        // editable value, types valueText.
        function fill(row, type, valueIndex, valueText) {
            row.propertyTypeBox.currentIndex = type
            if (valueText !== undefined)
                row.valueBox.editText = valueText
            else
                row.valueBox.currentIndex = valueIndex
        }

        function totalCodings() {
            return tpjFile.totalHighlightsCount()
        }

        function test_addAndRemoveButtons() {
            compare(rows().length, 1)
            verify(!rows()[0].removeButton.visible)
            verify(rows()[0].addButton.visible)
            for (var i = 1; i < 10; ++i) {
                mouseClick(rows()[0].addButton)
                tryCompare(screen.queryPanel.leftRepeater, "count", i + 1)
                settle()
            }
            rows().forEach(function (row) {
                verify(!row.addButton.visible)
                verify(row.removeButton.visible)
            })
            save("queryscreen-ten-rows.png")
            for (var j = 9; j > 0; --j) {
                mouseClick(rows()[j].removeButton)
                tryCompare(screen.queryPanel.leftRepeater, "count", j)
                settle()
            }
            verify(!rows()[0].removeButton.visible)
            verify(rows()[0].addButton.visible)
        }

        function test_hiddenJunctionIsSent() {
            var first = rows()[0]
            fill(first, 3, -1, "2001-01-01")
            tryCompare(first.junctionBox, "opacity", 0)
            verify(!first.junctionBox.enabled)
            compare(screen.queryPanel.serializeLeftQuery()[0].junctionOperator, " AND")

            mouseClick(first.addButton)
            tryCompare(screen.queryPanel.leftRepeater, "count", 2)
            settle()
            tryCompare(first.junctionBox, "opacity", 1)
            verify(first.junctionBox.enabled)
            first.junctionBox.currentIndex = 1
            mouseClick(rows()[1].removeButton)
            tryCompare(screen.queryPanel.leftRepeater, "count", 1)
            tryCompare(first.junctionBox, "opacity", 0)
            compare(screen.queryPanel.serializeLeftQuery(),
                    [{ level: 0, operator: "=", junctionOperator: " OR",
                       propertyName: "Highlight Date (yyyy-mm-dd)", property: "HD",
                       propertyType: "HD", value: "2001-01-01" }])
        }

        function test_mapPerPropertyType_data() {
            return [
                { tag: "Property", type: 0, valueText: "Value 2", property: 1, propertyType: "MD",
                  propertyName: "Property 1", value: "Value 2", operators: 6 },
                { tag: "Highlight Author", type: 1, valueIndex: 0, property: "HA",
                  propertyType: "HA", propertyName: "Highlight Author", operators: 2 },
                { tag: "Motif Author", type: 2, valueIndex: 1, property: "OA", propertyType: "OA",
                  propertyName: "Motif Author", operators: 2 },
                { tag: "Highlight Date", type: 3, valueText: "2024-01-02", property: "HD",
                  propertyType: "HD", propertyName: "Highlight Date (yyyy-mm-dd)",
                  value: "2024-01-02", operators: 6 },
                { tag: "Motif Date", type: 4, valueText: "2023-12-31", property: "OD",
                  propertyType: "OD", propertyName: "Motif Date (yyyy-mm-dd)",
                  value: "2023-12-31", operators: 6 },
                { tag: "Group", type: 5, valueIndex: 1, property: "GR", propertyType: "GR",
                  propertyName: "Group", value: 2, operators: 6 },
                { tag: "Source Title", type: 6, valueIndex: 2, property: "ST", propertyType: "ST",
                  propertyName: "Source Title", value: 3, operators: 6 }
            ]
        }

        function test_mapPerPropertyType(data) {
            var row = rows()[0]
            compare(row.serializeQuery(), null) // no property type chosen
            fill(row, data.type, data.valueIndex, data.valueText)
            compare(row.operatorBox.count, data.operators)
            row.operatorBox.currentIndex = 1
            mouseClick(row.children[0]) // the level strip
            compare(row.level, 1)
            var expected = { level: 1, operator: "!=", junctionOperator: " AND",
                             propertyName: data.propertyName, property: data.property,
                             propertyType: data.propertyType }
            if (data.value !== undefined)
                expected.value = data.value
            else
                expected.value = row.valueChoices[data.valueIndex].text
            compare(row.serializeQuery(), expected)
            compare(row.valueBox.editable, data.valueText !== undefined)
            compare(row.propertyBox.enabled, data.type === 0)
        }

        function test_rowWithoutItsIdIsLeftOut() {
            var row = rows()[0]
            fill(row, 5, -1)
            compare(row.serializeQuery(), null)
            compare(screen.queryPanel.serializeLeftQuery(), [])
            fill(row, 6, 0)
            verify(row.serializeQuery() !== null)
        }

        function test_insertedRowIsSentInPlace() {
            fill(rows()[0], 3, -1, "2001-01-01")
            mouseClick(rows()[0].addButton)
            tryCompare(screen.queryPanel.leftRepeater, "count", 2)
            settle()
            fill(rows()[1], 3, -1, "2002-01-01")
            mouseClick(rows()[0].addButton)
            tryCompare(screen.queryPanel.leftRepeater, "count", 3)
            fill(rows()[1], 3, -1, "2003-01-01")
            var values = screen.queryPanel.serializeLeftQuery().map(function (c) { return c.value })
            compare(values, ["2001-01-01", "2003-01-01", "2002-01-01"])
            // The repeater still knows the rows in the order they were made.
            compare(screen.queryPanel.leftRepeater.allItems.map(function (item) {
                return item.valueBox.editText }), ["2001-01-01", "2002-01-01", "2003-01-01"])
        }

        function row(motifId, codings) {
            var highlights = []
            for (var i = 0; i < codings; ++i)
                highlights.push({ highlightId: motifId * 100 + i })
            return { motif: { motifId: motifId }, highlights: highlights }
        }

        function test_comparisonOrder() {
            var ordered = screen.orderResults([row(1, 2), row(2, 5), row(3, 0), row(5, 2)],
                                              [row(3, 1), row(4, 9), row(1, 0), row(2, 1), row(6, 0)])
            compare(ordered.main.map(function (r) { return r.motif.motifId }), [2, 1, 5, 3])
            compare(ordered.other.map(function (r) { return r.motif.motifId }), [4, 6, 2, 1, 3])

            // Sorted by the right query: the right side by its counts, the left one follows.
            CentralManager.twoPaneQuery = true
            fill(rows(true)[0], 1, 0)
            screen.query(true, false)
            var right = screen.rightResult
            for (var i = 1; i < right.length; ++i)
                verify(right[i - 1].highlights.length >= right[i].highlights.length)
            compare(screen.leftResult.map(function (r) { return r.motif.motifId }),
                    right.map(function (r) { return r.motif.motifId }))
        }

        function test_statusTexts() {
            screen.query(false, true)
            compare(screen.rightResult, [])
            compare(screen.leftHighlightsCount, totalCodings())
            compare(screen.statusBar.permanentMessage,
                    "Main Query Highlights: " + totalCodings())
            screen.leftPanel.select(0)
            tryVerify(function () { return screen.leftPanel.quotes.allComponentsLoaded })
            save("queryscreen-single.png")

            CentralManager.twoPaneQuery = true
            fill(rows(true)[0], 1, 0)
            screen.query(true, true)
            verify(screen.rightHighlightsCount > 0)
            verify(screen.rightHighlightsCount < totalCodings())
            compare(screen.statusBar.permanentMessage,
                    "Left Query Highlights: " + totalCodings() + " / Right Query Highlights: "
                    + screen.rightHighlightsCount)
            save("queryscreen-compare.png")
        }

        function circleWidths(panel) {
            var widths = []
            for (var i = 0; i < panel.motifsList.count; ++i) {
                panel.motifsList.currentIndex = i
                widths.push(panel.motifsList.currentItem.circle.width)
            }
            return widths
        }

        function test_circlesWithoutCodings() {
            fill(rows()[0], 3, -1, "1900-01-01")
            rows()[0].operatorBox.currentIndex = 2 // "<"
            screen.query(false, true)
            compare(screen.leftHighlightsCount, 0)
            compare(screen.mostHighlightsInAMotif, 0)
            verify(screen.leftResult.length > 0)
            circleWidths(screen.leftPanel).forEach(function (width) { compare(width, 10) })
            screen.leftPanel.select(0)
            tryCompare(screen.leftPanel, "emptyQuotesText", "No Quotes to Display")
            save("queryscreen-no-codings.png")
        }

        function test_mostHighlightsNeverFalls() {
            compare(screen.leftPanel.emptyQuotesText, "Select Motif to See Quotes")
            screen.query(false, true)
            var most = screen.mostHighlightsInAMotif
            verify(most > 0)
            var first = screen.leftResult[0].highlights.length
            compare(first, most)
            compare(circleWidths(screen.leftPanel)[0], Units.dp(40))

            fill(rows()[0], 1, 0)
            screen.query(false, true)
            compare(screen.mostHighlightsInAMotif, most)
            var count = screen.leftResult[0].highlights.length
            verify(count < most)
            compare(circleWidths(screen.leftPanel)[0], (Units.dp(40) - 10) * count / most + 10)
        }

        function test_projectChangeEmptiesResultsNotCriteria() {
            fill(rows()[0], 3, -1, "2001-01-01")
            screen.query(false, true)
            verify(screen.leftResult.length > 0)
            var criteria = screen.queryPanel.serializeLeftQuery()
            tpjFile.close()
            tryCompare(CentralManager, "hasFileOpen", false)
            compare(screen.leftResult, [])
            compare(screen.leftHighlightsCount, 0)
            compare(screen.queryPanel.serializeLeftQuery(), criteria)
            verify(tpjFile.openProject({ name: projectPath }, false, "", false, true))
            tryCompare(CentralManager, "hasFileOpen", true)
            compare(screen.queryPanel.serializeLeftQuery(), criteria)
        }

        function test_report() {
            CentralManager.twoPaneQuery = true
            fill(rows()[0], 3, -1, "2001-01-01")
            fill(rows(true)[0], 1, 0)
            screen.report(true)
            compare(reportSpy.count, 1)
            compare(CentralManager.reportCriteria, screen.queryPanel.serializeLeftQuery())
            screen.report(false)
            compare(reportSpy.count, 2)
            compare(CentralManager.reportCriteria, screen.queryPanel.serializeRightQuery())
            CentralManager.reportCriteria = null
        }
    }
}
