import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

TestCase {
    name: "CentralManager"

    function init() {
        tpjFile.reset()
        CentralManager.connected = false
        CentralManager.reopen = undefined
        CentralManager.disconnectedAt = undefined
        CentralManager._lostAt = undefined
        CentralManager.canMutate = true
    }

    function test_autoposition_data() {
        return [
            { tag: "negative index", index: -1, count: 3, x: 0, y: 0 },
            { tag: "index at the count", index: 3, count: 3, x: 0, y: 0 },
            { tag: "index past a grid's count", index: 20, count: 13, x: 0, y: 0 },
            { tag: "no motifs", index: 0, count: 0, x: 0, y: 0 },
            { tag: "1 of 1", index: 0, count: 1, x: 350, y: 262.5 },
            { tag: "2 of 2", index: 1, count: 2, x: 560, y: 262.5 },
            { tag: "3 of 3", index: 2, count: 3, x: 350, y: 420 },
            { tag: "4 of 4", index: 3, count: 4, x: 560, y: 420 },
            { tag: "5 of 5", index: 4, count: 5, x: 350, y: 262.5 },
            { tag: "2 of 6", index: 1, count: 6, x: 350, y: 105 },
            { tag: "4 of 7", index: 3, count: 7, x: 245, y: 262.5 },
            { tag: "8 of 8", index: 7, count: 8, x: 560, y: 367.5 },
            { tag: "9 of 9", index: 8, count: 9, x: 595, y: 446.25 },
            { tag: "5 of 10", index: 4, count: 10, x: 231, y: 262.5 },
            { tag: "6 of 11", index: 5, count: 11, x: 350, y: 262.5 },
            { tag: "12 of 12", index: 11, count: 12, x: 560, y: 446.25 },
            { tag: "13 of 13, grid of 3 by 5", index: 12, count: 13, x: 308, y: 357 },
            { tag: "1 of 13", index: 0, count: 13, x: 56, y: 42 }
        ]
    }

    function test_autoposition(data) {
        var position = CentralManager.getAutoposition(data.index, data.count)
        fuzzyCompare(position.x, data.x, 1e-9)
        fuzzyCompare(position.y, data.y, 1e-9)
    }

    // Opens at `openedAt`, drops at `droppedAt`, returns at `backAt` (milliseconds).
    function test_reconnect_data() {
        var minute = 60000
        return [
            { tag: "opened 30 s before the drop", openedAt: 0, droppedAt: 30000,
              backAt: 31000, shared: 0, reopened: true },
            { tag: "opened 10 min before, back soon", openedAt: 0, droppedAt: 10 * minute,
              backAt: 10 * minute + 5000, shared: 0, reopened: false },
            { tag: "opened 10 min before, shared, down 61 s", openedAt: 0,
              droppedAt: 10 * minute, backAt: 11 * minute + 1000, shared: 2, reopened: true },
            { tag: "opened 10 min before, shared, down 30 s", openedAt: 0,
              droppedAt: 10 * minute, backAt: 10 * minute + 30000, shared: 2, reopened: false },
            { tag: "opened 10 min before, not shared, down 2 min", openedAt: 0,
              droppedAt: 10 * minute, backAt: 12 * minute, shared: 0, reopened: false }
        ]
    }

    function test_reconnect(data) {
        var clock = 1000000
        CentralManager.now = function () { return clock }
        var project = { name: "Study", shared_count: data.shared }
        clock += data.openedAt
        verify(CentralManager.openProject(project, "secret", true, true, false))
        CentralManager.connected = true
        clock = 1000000 + data.droppedAt
        CentralManager.connected = false
        clock = 1000000 + data.backAt
        CentralManager.connected = true
        compare(tpjFile.openCalls.length, data.reopened ? 2 : 1)
        if (data.reopened) {
            var call = tpjFile.openCalls[1]
            compare(call.project.name, "Study")
            compare(call.password, "secret")
            // The project exists by now: the reopen never creates it again.
            compare(call.createNew, false)
            compare(call.singleQuestion, true)
        }
        CentralManager.now = function () { return Date.now() }
    }

    // The session's connection signals after an open at 0 ms, at the times given: only a socket
    // that really closed and was made again opens the project again.
    function test_reconnectAfterLoss_data() {
        return [
            { tag: "late answer, socket kept", reopened: false,
              events: [[10000, "connectionLost"], [13000, "connected"]] },
            { tag: "two late answers", reopened: false,
              events: [[10000, "connectionLost"], [13000, "connected"],
                       [20000, "connectionLost"], [22000, "connected"]] },
            { tag: "loss given up, socket made again", reopened: true,
              events: [[10000, "connectionLost"], [72500, "disconnected"],
                       [74500, "connected"]] },
            { tag: "socket closed and made again", reopened: true,
              events: [[10000, "disconnected"], [12000, "connected"]] },
            { tag: "late answer, then a close long after the open", reopened: false,
              events: [[10000, "connectionLost"], [13000, "connected"],
                       [5 * 60000, "disconnected"], [5 * 60000 + 2000, "connected"]] }
        ]
    }

    function test_reconnectAfterLoss(data) {
        var clock = 2000000
        CentralManager.now = function () { return clock }
        tpjFile.connected()
        verify(CentralManager.openProject({ name: "Study", shared_count: 0 }, "", false, true,
                                          false))
        for (var i = 0; i < data.events.length; ++i) {
            clock = 2000000 + data.events[i][0]
            tpjFile[data.events[i][1]]()
        }
        compare(tpjFile.openCalls.length, data.reopened ? 2 : 1)
        CentralManager.now = function () { return Date.now() }
    }

    function test_preferencesOnOpen() {
        CentralManager.highlightsColumnWidth = 55
        CentralManager.sourceFontSize = 13
        CentralManager.generateOverlapViews = false
        CentralManager.generateHierarchyViews = true
        tpjFile.preferences = {
            "HighlightsColumn.Width": "80",
            "CircleMotif.ShowNumberOfCodings": "true",
            "Report.GenerateOverlapViews": "true"
        }
        verify(CentralManager.openProject({ name: "p" }, "", false, false, false))
        compare(CentralManager.highlightsColumnWidth, 80)
        compare(CentralManager.sourceFontSize, 13, "a missing key keeps the current value")
        compare(CentralManager.showNumberOfCodingsInMotifs, true)
        compare(CentralManager.generateOverlapViews, false, "only \"1\" switches a report on")
        compare(CentralManager.generateHierarchyViews, true, "missing: kept")
        compare(tpjFile.savedPreferences.length, 0, "opening saves nothing")

        tpjFile.preferences = { "Report.GenerateOverlapViews": "1",
                                "CircleMotif.ShowNumberOfCodings": "false" }
        verify(CentralManager.openProject({ name: "p" }, "", false, false, false))
        compare(CentralManager.generateOverlapViews, true)
        compare(CentralManager.showNumberOfCodingsInMotifs, false)
        compare(tpjFile.savedPreferences.length, 0)
    }

    function test_codingCountsSavedOnUserChangeWithWriteRight() {
        CentralManager.canMutate = false
        CentralManager.showNumberOfCodingsInMotifs = !CentralManager.showNumberOfCodingsInMotifs
        compare(tpjFile.savedPreferences.length, 0)
        CentralManager.canMutate = true
        CentralManager.showNumberOfCodingsInMotifs = !CentralManager.showNumberOfCodingsInMotifs
        compare(tpjFile.savedPreferences.length, 1)
        compare(tpjFile.savedPreferences[0].key, "CircleMotif.ShowNumberOfCodings")
    }

    function test_failedOpenKeepsCreation() {
        tpjFile.openResult = false
        verify(!CentralManager.openProject({ name: "new" }, "", true, false, false))
        compare(CentralManager.reopen.isNew, true)
    }

    function test_memoAdded_data() {
        return [
            { tag: "this client's new memo", memoId: 7, opens: true },
            { tag: "another user's memo", memoId: 5, opens: false }
        ]
    }

    function test_memoAdded(data) {
        CentralManager.showMemosPanel = false
        CentralManager.currentMemoId = -1
        tpjFile.memoSaved({ memoId: data.memoId })
        compare(CentralManager.showMemosPanel, data.opens)
        compare(CentralManager.currentMemoId, data.opens ? data.memoId : -1)
    }

    // Reaction 11: the search panel and the property panels exclude each other.
    function test_panels_data() {
        return [
            { tag: "search opens", set: "showSearchPanel", value: true,
              start: { showMetadataPanel: true, showMetadataOverviewPanel: true },
              expect: { showMetadataPanel: false, showMetadataOverviewPanel: false } },
            { tag: "search closes", set: "showSearchPanel", value: false,
              start: { showSearchPanel: true, searchPanelMinimized: true },
              expect: { searchPanelMinimized: false } },
            { tag: "properties open", set: "showMetadataPanel", value: true,
              start: { showSearchPanel: true, showMetadataOverviewPanel: true },
              expect: { showSearchPanel: false, showMetadataOverviewPanel: false } }
        ]
    }

    function test_panels(data) {
        CentralManager.showSearchPanel = false
        CentralManager.showMetadataPanel = false
        for (var name in data.start)
            CentralManager[name] = data.start[name]
        CentralManager[data.set] = data.value
        for (var key in data.expect)
            compare(CentralManager[key], data.expect[key], key)
        CentralManager.showSearchPanel = false
        CentralManager.showMetadataPanel = false
    }

    SignalSpy { id: lockSpy; target: CentralManager; signalName: "setNewUndoStackLock" }
    SignalSpy { id: unlockSpy; target: CentralManager; signalName: "removeUndoStackLock" }

    // Reaction 13: views that bound the undo stack.
    function test_undoLocks_data() {
        return [
            { tag: "overlap view", property: "showOverlapViewForMotifId", on: 4, off: -1,
              closesSearch: true },
            { tag: "hierarchy view", property: "showHierarchyViewForMotif", on: 4, off: -1,
              closesSearch: true },
            { tag: "query screen", property: "showQueryScreen", on: true, off: false,
              closesSearch: false }
        ]
    }

    function test_undoLocks(data) {
        CentralManager.showSearchPanel = true
        lockSpy.clear()
        unlockSpy.clear()
        CentralManager[data.property] = data.on
        compare(lockSpy.count, 1)
        compare(CentralManager.showSearchPanel, !data.closesSearch)
        CentralManager[data.property] = data.off
        compare(unlockSpy.count, 1)
        CentralManager.showSearchPanel = false
    }

    // Reaction 14: the hierarchy view names the parent of new motifs.
    function test_hierarchyParent_data() {
        return [
            { tag: "view of motif 9", value: 9, parent: 9, metadataShown: true },
            { tag: "view closed", value: -1, parent: -1, metadataShown: false }
        ]
    }

    function test_hierarchyParent(data) {
        CentralManager.showHierarchyViewForMotif = 3
        CentralManager.showMetadataForMotif = true
        CentralManager.showHierarchyViewForMotif = data.value
        compare(CentralManager.parentForNew, data.parent)
        compare(CentralManager.showMetadataForMotif, data.metadataShown)
        CentralManager.showHierarchyViewForMotif = -1
    }

    function test_authorReachesSessionAndCommands() {
        CentralManager.currentAuthor = "Ada"
        compare(tpjFile.author, "Ada")
        CentralManager.currentAuthor = ""
    }
}
