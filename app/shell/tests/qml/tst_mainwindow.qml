import QtQuick 2.15
import QtTest 1.15
import Qt.labs.settings 1.0
import "qrc:/qml/Components"

TestCase {
    id: test

    name: "MainWindow"
    when: windowShown

    property var window: null

    function resetFlags() {
        CentralManager.showLogin = false
        CentralManager.showCloudOpenFileDialog = false
        CentralManager.showOpenFileDialog = false
        CentralManager.showEditQuestionsDialog = false
        CentralManager.showImportDialog = 0
        CentralManager.showMetadataEditor = false
        CentralManager.showGroupsDialogForMotifId = -1
        CentralManager.showPreferencesDialogForMotif = -1
        CentralManager.showIntroSlider = false
        CentralManager.reportOutputFolder = ""
        CentralManager.connected = true
    }

    // The per-user settings of the test's own settings folder: the introduction is seen.
    Settings {
        id: userSettings
    }

    function initTestCase() {
        userSettings.setValue("showFirstTimeIntro", false)
        resetFlags()
        var component = Qt.createComponent("qrc:/qml/Screens/MainScreen/MainWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { documentRoot: stubRoot })
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
    }

    function cleanupTestCase() {
        resetFlags()
        window.destroy()
    }

    function dialogName(loaderName) {
        var loader = findChild(window.contentItem, loaderName)
        return loader && loader.item ? loader.item.objectName : ""
    }

    function test_loaders_data() {
        return [
            { tag: "sign-in and questions editor", flags: { showLogin: true, showEditQuestionsDialog: true },
              first: "login", second: "questionsEditor" },
            { tag: "cloud open before local open",
              flags: { showCloudOpenFileDialog: true, showOpenFileDialog: true },
              first: "cloudOpen", second: "" },
            { tag: "first of several", flags: { showPreferencesDialogForMotif: 5, showMetadataEditor: true,
                                               showOpenFileDialog: true },
              first: "open", second: "" },
            // The stand-in root holds neither document: the rows are shown all the same, their
            // documents failing to load, rather than skipped for those after them.
            { tag: "missing documents are not skipped",
              flags: { showMetadataEditor: true, showGroupsDialogForMotifId: 3, showImportDialog: 1,
                       showEditQuestionsDialog: true },
              first: "metadataEditor", second: "import" }
        ]
    }

    function test_loaders(data) {
        resetFlags()
        for (var name in data.flags)
            CentralManager[name] = data.flags[name]
        tryCompare(test, "firstShown", data.first, 3000, "", dialogName("firstLoader"))
        compare(dialogName("secondLoader"), data.second)
        resetFlags()
        tryCompare(CentralManager, "overlayCount", 0)
    }

    readonly property string firstShown: window ? window.firstRow >= 0 ? window.firstRows[window.firstRow].name : "" : ""

    function test_closingSignInShowsOpenDialogOfMode_data() {
        return [
            { tag: "local", cloud: false, dialog: "open", flag: "showOpenFileDialog" },
            { tag: "cloud", cloud: true, dialog: "cloudOpen", flag: "showCloudOpenFileDialog" }
        ]
    }

    function test_closingSignInShowsOpenDialogOfMode(data) {
        resetFlags()
        CentralManager.cloud = data.cloud
        CentralManager.showLogin = true
        tryCompare(test, "loginItemName", "login")
        var loader = findChild(window.contentItem, "firstLoader")
        loader.item.close()
        tryCompare(CentralManager, "showLogin", false)
        compare(CentralManager[data.flag], true)
        tryCompare(test, "loginItemName", data.dialog)
        resetFlags()
        CentralManager.cloud = true
    }

    // The open dialog built ahead of time by the sign-in stays hidden until the sign-in closes,
    // is then shown as it is, without being built again, while the sign-in fades out beside it;
    // a failed start drops it.
    function test_preparedDialogShownAtOnce() {
        resetFlags()
        CentralManager.cloud = false
        CentralManager.showLogin = true
        tryCompare(test, "loginItemName", "login")
        var login = findChild(window.contentItem, "firstLoader").item
        login.prepare("open")
        tryVerify(function () { return spareItem() !== null })
        login.prepare("")
        compare(spareItem(), null)
        login.prepare("open")
        tryVerify(function () { return spareItem() !== null })
        var prepared = spareItem()
        compare(prepared.objectName, "open")
        verify(!prepared.visible)
        compare(CentralManager.overlayCount, 1)

        login.close()
        compare(CentralManager.showLogin, false)
        compare(CentralManager.showOpenFileDialog, true)
        var shown = findChild(window.contentItem, "firstLoader").item
        verify(shown === prepared)
        verify(shown.visible)
        compare(spareItem(), login)
        verify(login.visible)
        compare(CentralManager.overlayCount, 1)
        tryVerify(function () { return spareItem() === null })
        resetFlags()
        CentralManager.cloud = true
    }

    function spareItem() {
        var spare = findChild(window.contentItem, "spareLoader")
        return spare && spare.item ? spare.item : null
    }

    readonly property string loginItemName: {
        if (!window)
            return ""
        var loader = findChild(window.contentItem, "firstLoader")
        return loader && loader.item && loader.status === Loader.Ready ? loader.item.objectName : ""
    }

    function test_errorText_data() {
        var text500 = new Array(501).join("x")
        return [
            { tag: "500 characters whole", text: text500, shown: text500 },
            { tag: "501 characters cut", text: text500 + "y", shown: text500 + "..." }
        ]
    }

    function test_errorText(data) {
        tpjFile.errorOccurred(data.text)
        var box = findChild(window.contentItem, "errorBox")
        verify(box.visible)
        compare(findChild(box, "messageText").text, data.shown)
        box.close()
    }

    function test_markupShownLiterally() {
        var markup = "<b>bold</b> <img src='http://127.0.0.1:1/x.png'>"
        tpjFile.notifyUser(markup)
        var box = findChild(window.contentItem, "notificationBox")
        verify(box.visible)
        var text = findChild(box, "messageText")
        compare(text.text, markup)
        compare(text.textFormat, Text.PlainText)
        compare(findChild(box, "messageTitle").text, "Notification")
        box.close()
    }

    function test_noCloseWhileReportRuns() {
        CentralManager.reportOutputFolder = "/tmp/report-in-progress"
        verify(!window.close())
        verify(window.visible)
        CentralManager.reportOutputFolder = ""
    }

    function test_connectionOverlay_data() {
        return [
            { tag: "connection lost", signal: "disconnected",
              text: "Connection lost, reconnecting..." },
            { tag: "service silent on an open socket", signal: "connectionLost",
              text: "Connection lost, reconnecting..." },
            { tag: "another session", signal: "closedDueToAnotherSession",
              text: "Connection lost because another session has been started.\nThis client will not reconnect." }
        ]
    }

    function test_connectionOverlay(data) {
        resetFlags()
        CentralManager.region = ""
        tpjFile[data.signal]()
        tryCompare(window, "overlayShown", true)
        var text = findChild(window.contentItem, "connectionLostText")
        verify(text)
        compare(text.text, data.text)
        // Signing in again removes the overlay; it is never pushed twice.
        CentralManager.showLogin = true
        tryCompare(window, "overlayShown", false)
        tpjFile.connected()
        tryCompare(window, "overlayShown", false)
        resetFlags()
    }

    // Returning to the main screen while the connection-lost overlay covers the query screen.
    function test_leaveQueryScreen_data() {
        return [
            { tag: "no overlay", steps: ["query", "default"], top: "mainScreen", depth: 1 },
            { tag: "overlay gone after the switch",
              steps: ["query", "disconnected", "default", "connected"], top: "mainScreen",
              depth: 1 },
            { tag: "overlay gone before the switch",
              steps: ["query", "disconnected", "connected", "default"], top: "mainScreen",
              depth: 1 },
            { tag: "still down after the switch", steps: ["query", "disconnected", "default"],
              top: "connectionLostOverlay", depth: 2 }
        ]
    }

    function test_leaveQueryScreen(data) {
        resetFlags()
        CentralManager.region = ""
        var stack = findChild(window.contentItem, "stack")
        for (var i = 0; i < data.steps.length; ++i) {
            var step = data.steps[i]
            if (step === "query")
                CentralManager.showQueryScreen = true
            else if (step === "default")
                CentralManager.switchToDefaultView()
            else
                tpjFile[step]()
        }
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.objectName, data.top)
        compare(stack.depth, data.depth)
        compare(CentralManager.showQueryScreen, false)
        tpjFile.connected()
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.objectName, "mainScreen")
        compare(stack.depth, 1)
        resetFlags()
    }

    function test_title() {
        compare(window.title, "Tessaro 2.5.3")
        tpjFile.currentProject = { name: "Interviews" }
        compare(window.title, "Tessaro 2.5.3 - Interviews")
        tpjFile.currentProject = null
    }
}
