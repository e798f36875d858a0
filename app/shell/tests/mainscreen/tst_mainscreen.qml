import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The main screen, its tool bar and status bar, the preferences, the about box and the
// introduction, offscreen with the real context objects and the session stand-in.
TestCase {
    id: test

    name: "MainScreen"
    when: windowShown

    property var window: null
    property var screen: null
    property var bar: null

    Component {
        id: host

        Window {
            width: 1200
            height: 760
            visible: true
        }
    }

    function create(path, parent, properties) {
        var component = Qt.createComponent("qrc:/qml/" + path)
        compare(component.status, Component.Ready, component.errorString())
        var item = component.createObject(parent, properties || {})
        verify(item)
        return item
    }

    function initTestCase() {
        window = host.createObject(null)
        screen = create("Screens/MainScreen/MainScreen.qml", window.contentItem,
                        { documentRoot: stubRoot, width: 1200, height: 760 })
        bar = create("controls/Window/ActionBar.qml", window.contentItem, { width: 760 })
        screen.actionHeight = bar.height
        waitForRendering(window.contentItem)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function init() {
        undoManager.clearStack()
        CentralManager.removeUndoStackLock()
        CentralManager.overlayCount = 0
    }

    function test_undoBound() {
        for (var i = 0; i < 5; ++i)
            commandPusher.push("edit " + i)
        compare(undoManager.index, 5)
        CentralManager.setNewUndoStackLock()
        verify(undoManager.canUndo)
        verify(!bar.undoEnabled, "undo at the bound")
        commandPusher.push("edit 5")
        verify(bar.undoEnabled)
        verify(!bar.redoEnabled)
        bar.undo()
        compare(undoManager.index, 5)
        verify(!bar.undoEnabled, "only once")
        verify(bar.redoEnabled, "redo after an undo since the bound")
        CentralManager.overlayCount = 1
        bar.redo()
        compare(undoManager.index, 5, "nothing while a dialog is shown")
        CentralManager.overlayCount = 0
        keyClick(Qt.Key_Y, Qt.ControlModifier)
        compare(undoManager.index, 6)
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(undoManager.index, 5)
        CentralManager.removeUndoStackLock()
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(undoManager.index, 4, "no bound once it is removed")
    }

    function test_undoWhileDialogShown() {
        commandPusher.push("edit")
        CentralManager.overlayCount = 2
        bar.undo()
        compare(undoManager.index, 1)
    }

    function test_panelStack_data() {
        return [
            { tag: "properties", flags: { showMetadataPanel: true }, panel: "metadataPanel", strip: 30 },
            { tag: "search", flags: { showSearchPanel: true }, panel: "searchResultsPanel", strip: 0 },
            { tag: "search closed", flags: { showSearchPanel: true }, then: { showSearchPanel: false },
              panel: "textPanel", strip: 30 },
            { tag: "properties closed", flags: { showMetadataPanel: true },
              then: { showMetadataPanel: false }, panel: "textPanel", strip: 30 },
            { tag: "overview", flags: { showMetadataPanel: true, showMetadataOverviewPanel: true },
              panel: "summaryPanel", strip: 0 },
            { tag: "overview closed", flags: { showMetadataPanel: true, showMetadataOverviewPanel: true },
              then: { showMetadataOverviewPanel: false }, panel: "metadataPanel", strip: 30 },
            { tag: "hierarchy", flags: { showHierarchyViewForMotif: 4 }, panel: "partialAnswersPanel",
              strip: 0 },
            { tag: "hierarchy left", flags: { showHierarchyViewForMotif: 4 },
              then: { showHierarchyViewForMotif: -1 }, panel: "textPanel", strip: 30 },
            { tag: "motif properties", flags: { showMetadataForMotif: true }, panel: "summaryPanel",
              strip: 30 }
        ]
    }

    function resetPanels() {
        CentralManager.showMetadataForMotif = false
        CentralManager.showHierarchyViewForMotif = -1
        CentralManager.showOverlapViewForMotifId = -1
        CentralManager.showMetadataOverviewPanel = false
        CentralManager.showSearchPanel = false
        CentralManager.showMetadataPanel = false
    }

    function test_panelStack(data) {
        resetPanels()
        compare(screen.currentPanel, "textPanel")
        var name
        for (name in data.flags)
            CentralManager[name] = data.flags[name]
        for (name in data.then || {})
            CentralManager[name] = data.then[name]
        tryCompare(screen, "currentPanel", data.panel)
        compare(screen.tabStripHeight, Units.dp(data.strip))
        resetPanels()
    }

    function test_canvasBaseScale_data() {
        return [
            { tag: "wide", width: 1400, height: 600 },
            { tag: "tall", width: 900, height: 1000 }
        ]
    }

    function test_canvasBaseScale(data) {
        screen.width = data.width
        screen.height = data.height
        var area = findChild(screen, "canvasArea")
        var expected = Math.min(area.width / 700, area.height / 525)
        verify(area.width > 0)
        compare(screen.canvasBaseScale, expected)
        compare(CentralManager.canvasBaseScale, expected)
        screen.width = 1200
        screen.height = 760
    }

    function test_drop_data() {
        return [
            { tag: "free flow", opened: true, single: true, kept: 1 },
            { tag: "structured", opened: true, single: false, kept: 0 },
            { tag: "no project", opened: false, single: true, kept: 0 }
        ]
    }

    function test_drop(data) {
        tpjFile.isOpened = data.opened
        tpjFile.singleQuestionMode = data.single
        var kept = screen.dropAllowed()
                ? screen.importableFiles(["file:///tmp/x.PDF", "file:///tmp/y.png"]) : []
        compare(kept.length, data.kept)
        if (data.kept > 0)
            compare(kept[0], "file:///tmp/x.PDF")
        tpjFile.isOpened = false
        tpjFile.singleQuestionMode = false
    }

    function test_motifAppeared() {
        var flick = findChild(screen, "canvasScroll").flickableItem
        screen.statusBar.slider.value = 1.0
        screen.motifAppeared(690, 520)
        compare(flick.contentX, 0, "zoom 1.0 never scrolls")
        compare(flick.contentY, 0)
        screen.statusBar.slider.value = 2
        waitForRendering(window.contentItem)
        verify(flick.contentWidth > flick.width)
        screen.motifAppeared(700, 525)
        flick.cancelFlick()
        compare(flick.contentX, flick.contentWidth - flick.width, "clamped at the far end")
        compare(flick.contentY, flick.contentHeight - flick.height)
        screen.motifAppeared(0, 0)
        flick.cancelFlick()
        compare(flick.contentX, 0, "clamped at the near end")
        compare(flick.contentY, 0)
        screen.statusBar.slider.value = 1.0
    }

    function test_viewMenu_data() {
        return [
            { tag: "default", auto: false, field: 0, tree: false, ticked: "arrange_default",
              manualShown: true },
            { tag: "manual", auto: true, field: 0, tree: false, ticked: "arrange_manual",
              manualShown: true },
            { tag: "title descending", auto: true, field: 5, tree: false, ticked: "arrange_5",
              manualShown: true },
            { tag: "tree", auto: false, field: 0, tree: true, ticked: "arrange_default",
              manualShown: false }
        ]
    }

    function test_viewMenu(data) {
        CentralManager.setMotifAutoArrangeMode(data.auto, data.field)
        CentralManager.showAsTreeView = data.tree
        var ticked = findChild(bar.viewMenu, data.ticked)
        verify(ticked.checked)
        verify(!ticked.enabled, "the current arrangement cannot be chosen again")
        compare(findChild(bar.viewMenu, "arrange_manual").shown, data.manualShown)
        compare(findChild(bar.viewMenu, "numberOfCodingsEntry").enabled, !data.tree)
        CentralManager.showHierarchyViewForMotif = 3
        verify(!findChild(bar.viewMenu, "arrange_4").enabled)
        verify(!findChild(bar.viewMenu, "treeViewEntry").enabled)
        CentralManager.showHierarchyViewForMotif = -1
        CentralManager.showAsTreeView = false
        CentralManager.setMotifAutoArrangeMode(false, 0)
    }

    function test_chatButton() {
        var status = screen.statusBar
        tpjFile.connectedUserCount = 1
        compare(status.chatIcon, "chat_light")
        tpjFile.connectedUserCount = 2
        CentralManager.newChatMessage = true
        compare(status.chatIcon, "chat_notification")
        var blink = findChild(status, "chatBlink")
        verify(blink.running)
        compare(blink.interval, 750)
        tryCompare(status, "chatIcon", "chat_dark", 1500)
        CentralManager.newChatMessage = false
        verify(!blink.running)
        compare(status.chatIcon, "chat_dark")
        tpjFile.connectedUserCount = 0
    }

    function test_statusTexts() {
        compare(screen.codedText(40, 12), "Source Coded: 40% (12% total)")
        var right = findChild(screen.statusBar, "textRight")
        CentralManager.showStatusMessage("An error occurred while making file copy.", 0)
        compare(right.text, "An error occurred while making file copy.")
        CentralManager.dismissStatusMessage("An error occurred while making file copy.")
        compare(right.text, screen.statusBar.textRight)
    }

    function test_removeSourceQuestion_data() {
        return [
            { tag: "plain", title: "Interview 1" },
            { tag: "first marker", title: "50%1 done" },
            { tag: "second marker", title: "the %2 case" },
            { tag: "both markers", title: "%2 and %1" }
        ]
    }

    // The source's title goes into the question as it is, and the id is never lost.
    function test_removeSourceQuestion(data) {
        tpjFile.sourceRows = { 17: { sourceId: 17, title: data.title } }
        screen.removeSource(17)
        var box = findChild(screen, "removeSourceBox")
        compare(box.text, "Do you really want to remove source entitled \"" + data.title
                          + "\" (id = 17)?")
        compare(box.sourceId, 17)
        box.close()
        tpjFile.sourceRows = {}
    }

    SignalSpy {
        id: alertSpy

        target: CentralManager
        signalName: "showAlert"
    }

    function test_csvTargetNotAFolder() {
        alertSpy.clear()
        var path = "/proc/version"
        bar.exportCsvTo(path)
        compare(alertSpy.count, 1)
        compare(alertSpy.signalArguments[0][0], "Export Error")
        verify(alertSpy.signalArguments[0][1].indexOf("Directory: " + path) > 0)
        verify(appHelper.isDirectoryWritable("/tmp"))
    }

    function test_preferences() {
        CentralManager.highlightsColumnWidth = 55
        CentralManager.sourceFontSize = 13
        CentralManager.memoColumnSize = 150
        tpjFile.reset()
        var dialog = create("dialogs/PreferencesDialogs/GeneralPreferencesDialogImplementation.qml",
                            window.contentItem)
        compare(findChild(dialog, "fontSlider").value, 13)
        compare(findChild(dialog, "highlightsSlider").value, 55)
        compare(findChild(dialog, "memoSlider").value, 150)
        findChild(dialog, "fontSlider").value = 18
        findChild(dialog, "overlapSwitch").checked = true
        findChild(dialog, "lightSwitch").checked = true
        dialog.save()
        var saved = {}
        for (var i = 0; i < tpjFile.savedPreferences.length; ++i)
            saved[tpjFile.savedPreferences[i].key] = tpjFile.savedPreferences[i].value
        compare(saved["Source.FontSize"], 18)
        compare(saved["HighlightsColumn.Width"], 55)
        compare(saved["Report.GenerateOverlapViews"], true)
        compare(saved["Report.GenerateHierarchyViews"], false)
        compare(CentralManager.sourceFontSize, 18)
        verify(!CentralManager.darkTheme)
        CentralManager.darkTheme = true
        dialog.destroy()
    }

    function test_intro() {
        var intro = create("introslider/IntroSlider.qml", window.contentItem)
        tryCompare(intro, "currentStep", 0)
        compare(intro.steps.length, 9)
        mouseClick(findChild(intro, "introPrevious"))
        compare(intro.currentStep, 0)
        mouseClick(findChild(intro, "introStep9"))
        compare(intro.currentStep, 8)
        mouseClick(findChild(intro, "introNext"))
        compare(intro.currentStep, 8)
        tryCompare(findChild(intro, "introHeading"), "text", "Return to Main View")
        intro.destroy()
    }

    function test_about() {
        var about = create("dialogs/AboutDialog/AboutDialogImplementation.qml", window.contentItem)
        var text = findChild(about, "licencesText").text
        verify(text.indexOf("Lato") >= 0)
        verify(text.indexOf("Open Sans") >= 0)
        about.destroy()
    }
}
