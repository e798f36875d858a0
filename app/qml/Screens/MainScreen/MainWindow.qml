import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import QtQuick.Window 2.15
import Qt.labs.settings 1.0
import Tessaro 1.2
import "../../Components"
import "../../Components/Helper.js" as Helper

// The one window of the program: the main screen and the query screen on a stack, the
// connection-lost overlay, the session's notifications and errors, and the two loaders that
// turn the central manager's dialog flags into dialogs.
TessaroWindow {
    id: mainWindow

    // Where the documents of the dialogs are found (the QML root); the tests of the dialog loaders
    // point it at stand-in dialogs.
    property url documentRoot: Qt.resolvedUrl("../../")
    readonly property string projectName: CentralManager.currentProject
                                          && CentralManager.currentProject.name
                                          ? String(CentralManager.currentProject.name) : ""
    readonly property bool overlayShown: stack.currentItem !== null
                                         && stack.currentItem !== undefined
                                         && stack.currentItem.objectName === "connectionLostOverlay"
    // The first row's dialogs take turns in two loaders: the one named "firstLoader" holds the
    // current dialog, the other one (the spare) a dialog that is fading out or one that is built
    // ahead of time. The current one lies above the other.
    property Item firstLoader: dialogLoaderA
    readonly property Item spareLoader: firstLoader === dialogLoaderA ? dialogLoaderB
                                                                      : dialogLoaderA
    property bool _resettingFirstRow: false

    // The dialogs of the first loader, in order of priority; the value in brackets of each flag
    // is what its reset writes.
    readonly property var firstRows: [
        { name: "login", path: "dialogs/PromptDialogs/LoginDialogImplementation.qml",
          active: function () { return CentralManager.showLogin },
          reset: function () {
              CentralManager.showLogin = false
              CentralManager._showOpenDialogOfMode(true)
          } },
        { name: "cloudOpen", path: "dialogs/PromptDialogs/CloudOpenFileDialogImplementation.qml",
          active: function () { return CentralManager.showCloudOpenFileDialog },
          reset: function () { CentralManager.showCloudOpenFileDialog = false } },
        { name: "open", path: "dialogs/PromptDialogs/OpenFileDialogImplementation.qml",
          active: function () { return CentralManager.showOpenFileDialog },
          reset: function () { CentralManager.showOpenFileDialog = false } },
        { name: "intro", path: "introslider/IntroSlider.qml",
          active: function () { return settings.showFirstTimeIntro || CentralManager.showIntroSlider },
          reset: function () {
              settings.showFirstTimeIntro = false
              CentralManager.showIntroSlider = false
          } },
        { name: "motifPreferences",
          path: "dialogs/MotifDialogs/MotifPreferencesDialogImplementation.qml",
          active: function () { return CentralManager.showPreferencesDialogForMotif > 0 },
          reset: function () { CentralManager.showPreferencesDialogForMotif = -1 } },
        { name: "metadataEditor", path: "dialogs/MetadataDialogs/MetadataEditorDialogImplementation.qml",
          active: function () { return CentralManager.showMetadataEditor },
          reset: function () { CentralManager.showMetadataEditor = false } },
        { name: "motifGroups", path: "dialogs/GroupDialogs/GroupsMotifDialog.qml",
          active: function () { return CentralManager.showGroupsDialogForMotifId > 0 },
          reset: function () { CentralManager.showGroupsDialogForMotifId = -1 } }
    ]

    readonly property var secondRows: [
        { name: "import", path: "dialogs/ImportDialogs/ImportSourceDialogImplementation.qml",
          active: function () { return CentralManager.showImportDialog > 0 },
          reset: function () { CentralManager.showImportDialog = 0 } },
        { name: "groupEditor", path: "dialogs/GroupDialogs/GroupEditorDialogImplementation.qml",
          active: function () { return CentralManager.showGroupEditor },
          reset: function () { CentralManager.showGroupEditor = false } },
        { name: "inlineMetadata",
          path: "dialogs/MetadataDialogs/MetadataInlineKeyValueDialogImplementation.qml",
          active: function () { return CentralManager.showInlineMetadataKeyValueEditor > 0 },
          reset: function () { CentralManager.showInlineMetadataKeyValueEditor = 0 } },
        { name: "answerEditor", path: "dialogs/QuestionAnswer/EditAnswerDialogImplementation.qml",
          active: function () { return CentralManager.showAnswerEditor !== null
                                       && CentralManager.showAnswerEditor !== undefined },
          properties: function () {
              var editor = CentralManager.showAnswerEditor
              return { width: mainWindow.width * 0.9, height: mainWindow.height * 0.9,
                       answerId: editor.answerId,
                       cursor: editor.cursor !== undefined ? editor.cursor : 0 }
          },
          reset: function () { CentralManager.showAnswerEditor = null } },
        { name: "generalPreferences",
          path: "dialogs/PreferencesDialogs/GeneralPreferencesDialogImplementation.qml",
          active: function () { return CentralManager.showGeneralPreferencesDialog },
          reset: function () { CentralManager.showGeneralPreferencesDialog = false } },
        { name: "prompt", path: "dialogs/PromptDialogs/PromptDialogImplementation.qml",
          active: function () { return CentralManager.promptDialogData !== null
                                       && CentralManager.promptDialogData !== undefined },
          reset: function () { CentralManager.promptDialogData = null } },
        { name: "mergeProjects", path: "dialogs/PromptDialogs/MergeProjectsDialogImplementation.qml",
          active: function () { return CentralManager.showMergeProjectsDialog },
          reset: function () { CentralManager.showMergeProjectsDialog = false } },
        { name: "questionsEditor",
          path: "dialogs/QuestionAnswer/EditQuestionsDialogImplementation.qml",
          active: function () { return CentralManager.showEditQuestionsDialog },
          reset: function () { CentralManager.showEditQuestionsDialog = false } },
        { name: "reportProgress",
          path: "dialogs/ReportDialogs/ReportProgressDialogImplementation.qml",
          active: function () { return CentralManager.reportOutputFolder !== "" },
          reset: function () {
              mainWindow._deleteFolder(CentralManager.reportOutputFolder)
              CentralManager.reportOutputFolder = ""
          } },
        { name: "wordCloudProgress",
          path: "dialogs/WordCloudDialogs/WordCloudProgressDialogImplementation.qml",
          active: function () { return CentralManager.wordCloudOutputFolder !== "" },
          reset: function () {
              mainWindow._deleteFolder(CentralManager.wordCloudOutputFolder)
              CentralManager.wordCloudOutputFolder = ""
          } },
        { name: "about", path: "dialogs/AboutDialog/AboutDialogImplementation.qml",
          active: function () { return CentralManager.showAboutDialog },
          reset: function () { CentralManager.showAboutDialog = false } },
        { name: "shortcutKeys", path: "dialogs/MotifDialogs/MotifShortcutKeyEditorDialog.qml",
          active: function () { return CentralManager.showMotifShortcutKeyEditorDialog },
          reset: function () { CentralManager.showMotifShortcutKeyEditorDialog = false } },
        { name: "mergeMotifs", path: "dialogs/MotifDialogs/MergeMotifsDialog.qml",
          active: function () { return CentralManager.showMergeDialogForMotifId > 0 },
          reset: function () { CentralManager.showMergeDialogForMotifId = -1 } },
        { name: "csvImport", path: "dialogs/ImportDialogs/ImportCSVDialogImplementation.qml",
          active: function () { return CentralManager.showCSVImportDialog },
          reset: function () { CentralManager.showCSVImportDialog = false } },
        { name: "saveAsRemote", path: "dialogs/PromptDialogs/NewProjectDialogImplementation.qml",
          active: function () { return CentralManager.saveAsRemote > 0 },
          reset: function () { CentralManager.saveAsRemote = 0 } },
        { name: "exportQDPX", path: "dialogs/PromptDialogs/ExportQDPXDialogImplementation.qml",
          active: function () { return CentralManager.showExportQDPXDialog },
          reset: function () { CentralManager.showExportQDPXDialog = false } }
    ]

    readonly property int firstRow: _activeRow(firstRows)
    readonly property int secondRow: _activeRow(secondRows)

    function documentUrl(path) {
        return documentRoot + path
    }

    function _activeRow(rows) {
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].active())
                return i
        }
        return -1
    }

    function _showRow(loader, rows, index) {
        // A dialog built ahead of time for this row is shown rather than built again.
        if (loader.prepared) {
            loader.prepared = false
            if (loader.row === index) {
                if (loader.item)
                    loader.item.held = false
                return
            }
        }
        if (loader.row === index && index >= 0)
            return
        if (loader === firstLoader && spareLoader.prepared)
            _clear(spareLoader)
        loader.row = index
        if (index < 0) {
            loader.source = ""
            return
        }
        _load(loader, rows[index], false)
    }

    function _load(loader, row, held) {
        loader.setSource(Qt.resolvedUrl("../../dialogs/DialogBase.qml"), {
            implementation: documentUrl(row.path),
            implementationProperties: row.properties ? row.properties() : {},
            objectName: row.name,
            emitsLeaving: loader !== secondLoader,
            held: held
        })
    }

    function _clear(loader) {
        loader.prepared = false
        loader.row = -1
        loader.source = ""
    }

    // Builds the first row's dialog of that name in the spare loader, hidden, while the current
    // one is still shown (the sign-in has the open dialog built); an empty name leaves the spare
    // loader empty.
    function _prepare(name) {
        var index = -1
        for (var i = 0; i < firstRows.length && index < 0; ++i) {
            if (firstRows[i].name === name)
                index = i
        }
        if (index >= 0 && spareLoader.prepared && spareLoader.row === index)
            return
        _clear(spareLoader)
        if (index < 0)
            return
        var loader = spareLoader
        loader.prepared = true
        loader.row = index
        // Built from the event loop, so that what the caller starts next (the service) runs
        // meanwhile. Shown at once when it was asked for before it was built.
        Qt.callLater(function () {
            if (loader.row === index && loader.status === Loader.Null)
                _load(loader, firstRows[index], loader.prepared)
        })
    }

    // The current first-row dialog starts to fade out: it goes on fading in the spare loader,
    // which turns into the first one, its flag is reset at once and the next dialog is shown
    // during the fade (at once when it was built ahead of time).
    function _leave() {
        var row = firstLoader.row
        if (!spareLoader.prepared)
            _clear(spareLoader)
        firstLoader = spareLoader
        _resetFirstRow(row)
    }

    // Resets the flag of a first-row dialog that closes, then shows the next one: a reset that
    // passes through other rows on its way does not build their dialogs, nor drops one that was
    // built ahead of time.
    function _resetFirstRow(row) {
        _resettingFirstRow = true
        if (row >= 0)
            firstRows[row].reset()
        _resettingFirstRow = false
        _showRow(firstLoader, firstRows, firstRow)
    }

    function _deleteFolder(folder) {
        appHelper.deleteFolder(folder)
    }

    // Cuts an error text to 500 characters.
    function errorText(error) {
        var text = String(error)
        return text.length > 500 ? text.substring(0, 500) + "..." : text
    }

    function _updateConnectionOverlay() {
        var controllerRegion = appHelper.region !== undefined ? String(appHelper.region) : ""
        if (!CentralManager.connected && !CentralManager.showLogin
                && CentralManager.region === controllerRegion) {
            if (!overlayShown)
                stack.push(connectionLostOverlay)
        } else if (overlayShown) {
            stack.pop()
        }
    }

    // Back to the main screen wherever the query screen lies on the stack (the connection-lost
    // overlay may cover it); the overlay stays while the connection is down.
    function _leaveQueryScreen() {
        if (stack.find(function (item) { return item === queryScreen }) === null)
            return
        stack.pop({ item: mainScreen, immediate: true })
        _updateConnectionOverlay()
    }

    title: qsTr("Tessaro %1%2").arg(appHelper.applicationVersion())
                              .arg(projectName !== "" ? " - " + projectName : "")
    minimumWidth: 980
    minimumHeight: 680
    width: 1280
    height: 800
    color: ApplicationStyle.canvas_background_color

    onFirstRowChanged: if (!_resettingFirstRow) _showRow(firstLoader, firstRows, firstRow)
    onSecondRowChanged: _showRow(secondLoader, secondRows, secondRow)

    onWindowClosing: {
        if (CentralManager.reportOutputFolder !== "")
            close.accepted = false
    }

    Component.onCompleted: {
        Helper.setTpjFile(tpjFile)
        _showRow(firstLoader, firstRows, firstRow)
        _showRow(secondLoader, secondRows, secondRow)
    }

    Settings {
        id: settings

        property bool showFirstTimeIntro: true
    }

    Item {
        id: densityProbe

        Binding {
            target: Units
            property: "__pixelDensity"
            value: densityProbe.Screen.pixelDensity
            when: densityProbe.Screen.pixelDensity > 0
        }
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: ApplicationStyle.canvas_background_color

        MouseArea {
            anchors.fill: parent
            onClicked: {
                forceActiveFocus()
                if (CentralManager.showSearchPanel && !CentralManager.searchPanelMinimized)
                    CentralManager.searchPanelMinimized = true
            }
        }
    }

    FocusScope {
        id: content

        anchors.fill: mainWindow.isResizing ? undefined : parent

        StackView {
            id: stack

            objectName: "stack"
            anchors.fill: parent
            delegate: ApplicationStyle.stack_view_delegate
            initialItem: mainScreen
        }

        Loader {
            id: toolBar

            objectName: "toolBar"
            enabled: !mainWindow.overlayShown
            width: stack.currentItem === mainScreen && mainScreen.item
                   && mainScreen.item.leftWidth !== undefined ? mainScreen.item.leftWidth
                                                               : parent.width
            source: Qt.resolvedUrl("../../controls/Window/ActionBar.qml")
        }

        Loader {
            id: chatPanel

            // The status bar of the current screen, which the panel stands on.
            readonly property real statusBarHeight: stack.currentItem && stack.currentItem.item
                                                    && stack.currentItem.item.statusBar
                                                    ? stack.currentItem.item.statusBar.height : 0

            objectName: "chatPanel"
            z: 2
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.bottomMargin: statusBarHeight
            width: item ? Math.min(item.implicitWidth, stack.width) : 0
            height: item ? Math.min(item.implicitHeight, stack.height) : 0
            visible: CentralManager.showChatPanel && CentralManager.overlayCount === 0
            source: Qt.resolvedUrl("../../Chat/ChatPanel.qml")

            Binding {
                target: chatPanel.item
                property: "maxWidth"
                value: stack.width
                when: chatPanel.item !== null
            }
            Binding {
                target: chatPanel.item
                property: "maxHeight"
                value: stack.height - chatPanel.statusBarHeight
                when: chatPanel.item !== null
            }
        }
    }

    Loader {
        id: mainScreen

        objectName: "mainScreen"
        visible: stack.currentItem === mainScreen
        source: Qt.resolvedUrl("MainScreen.qml")
    }

    // The main screen keeps the tool bar's height free at the top of its left side.
    Binding {
        target: mainScreen.item
        property: "actionHeight"
        value: toolBar.height
        when: mainScreen.item !== null && toolBar.item !== null
    }

    // The tool bar's query buttons act on the query screen while it is shown, which keeps the
    // tool bar's height free at its top.
    Binding {
        target: toolBar.item
        property: "currentItem"
        value: stack.currentItem === queryScreen ? queryScreen.item : null
        when: toolBar.item !== null
    }

    Binding {
        target: queryScreen.item
        property: "actionHeight"
        value: toolBar.height
        when: queryScreen.item !== null && toolBar.item !== null
    }

    Loader {
        id: queryScreen

        objectName: "queryScreen"
        visible: stack.currentItem === queryScreen
        source: Qt.resolvedUrl("../QueryScreen/MotifQueryScreen.qml")
    }

    Component {
        id: connectionLostOverlay

        Item {
            objectName: "connectionLostOverlay"
            z: 99

            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: 0.2
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
            }

            Text {
                objectName: "connectionLostText"
                anchors.centerIn: parent
                width: parent.width - 2 * ApplicationStyle.default_dialog_margin
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                textFormat: Text.PlainText
                color: ApplicationStyle.source_text_color
                font.pixelSize: ApplicationStyle.dialog_header_font_size
                text: CentralManager.reconnect
                      ? qsTr("Connection lost, reconnecting...")
                      : qsTr("Connection lost because another session has been started.\nThis client will not reconnect.")
            }
        }
    }

    MessageBox {
        id: notificationBox

        objectName: "notificationBox"
        title: qsTr("Notification")
    }

    MessageBox {
        id: errorBox

        objectName: "errorBox"
        title: qsTr("An error occurred")
    }

    MessageBox {
        id: alertBox

        objectName: "alertBox"
    }

    component FirstRowLoader: Loader {
        property int row: -1
        // Holds a dialog built ahead of time that is not shown yet.
        property bool prepared: false
        property bool current: false
        property bool covered: false

        objectName: current ? "firstLoader" : "spareLoader"
        anchors.fill: parent
        z: current ? 100.5 : 100
        asynchronous: true
        enabled: !covered
        opacity: covered ? 0 : 1

        // Shown while it was still being built.
        onLoaded: if (!prepared && item.held) item.held = false
    }

    FirstRowLoader {
        id: dialogLoaderA

        current: mainWindow.firstLoader === dialogLoaderA
        covered: mainWindow.overlayShown
    }

    FirstRowLoader {
        id: dialogLoaderB

        current: mainWindow.firstLoader === dialogLoaderB
        covered: mainWindow.overlayShown
    }

    // A full collection of the script heap after a dialog closed, which takes a quarter of a
    // second on a large heap: it runs once the dialog is gone and the next one is shown, not on
    // the way from the one to the other.
    Timer {
        id: garbageCollection

        interval: 1000
        onTriggered: gc()
    }

    Loader {
        id: secondLoader

        property int row: -1

        objectName: "secondLoader"
        anchors.fill: parent
        z: 101
    }

    Connections {
        target: firstLoader.item
        ignoreUnknownSignals: true

        function onPreparing(name) {
            mainWindow._prepare(name)
        }
        function onLeaving() {
            mainWindow._leave()
        }
        function onClosed() {
            mainWindow._resetFirstRow(firstLoader.row)
            garbageCollection.restart()
        }
    }

    // The end of a fade-out in the spare loader.
    Connections {
        target: spareLoader.item
        ignoreUnknownSignals: true

        function onClosed() {
            mainWindow._clear(spareLoader)
            garbageCollection.restart()
        }
    }

    Connections {
        target: secondLoader.item
        ignoreUnknownSignals: true

        function onClosed() {
            if (secondLoader.row >= 0)
                mainWindow.secondRows[secondLoader.row].reset()
            garbageCollection.restart()
        }
    }

    // The Word export's file dialog exists only while it is asked for. It opens once it is set up
    // as a whole: one file is asked for with a save chooser, one file per source with a folder
    // chooser.
    Loader {
        objectName: "wordExportLoader"
        active: CentralManager.showExportDOCXDialog > 0
        sourceComponent: Component {
            FileDialog {
                readonly property bool oneFile: CentralManager.showExportDOCXDialog === 1

                objectName: "wordExportChooser"
                title: qsTr("Export to Word (*.docx)")
                folder: shortcuts.documents
                selectExisting: !oneFile
                selectFolder: !oneFile
                nameFilters: oneFile ? [qsTr("Word Files (*.docx *.DOCX)")] : []
                defaultSuffix: oneFile ? "docx" : ""

                Component.onCompleted: open()
                onAccepted: {
                    var exported = oneFile ? appHelper.exportDocx(fileUrl)
                                           : appHelper.exportDocxWithSeparateSources(fileUrl)
                    var failed = oneFile ? [] : appHelper.exportFailures()
                    if (failed.length > 0)
                        CentralManager.showAlert(qsTr("Export Error"),
                                                 qsTr("These sources could not be exported:\n%1")
                                                 .arg(failed.join("\n")))
                    else if (!exported)
                        CentralManager.showStatusMessage(qsTr("Failed to export to Word document!"),
                                                         10000)
                    CentralManager.showExportDOCXDialog = 0
                }
                onRejected: CentralManager.showExportDOCXDialog = 0
            }
        }
    }

    Connections {
        target: tpjFile
        ignoreUnknownSignals: true

        function onNotifyUser(noti) {
            notificationBox.text = String(noti)
            notificationBox.open()
        }
        function onErrorOccurred(error) {
            errorBox.text = mainWindow.errorText(error)
            errorBox.open()
        }
    }

    Connections {
        target: CentralManager

        function onShowQueryScreenChanged() {
            if (CentralManager.showQueryScreen) {
                if (stack.currentItem !== queryScreen)
                    stack.push(queryScreen)
            } else {
                mainWindow._leaveQueryScreen()
            }
        }
        function onConnectedChanged() {
            mainWindow._updateConnectionOverlay()
        }
        // Signing in again leaves no overlay over the sign-in dialog.
        function onShowLoginChanged() {
            if (CentralManager.showLogin && mainWindow.overlayShown)
                stack.pop()
        }
        function onShowAlert(title, message) {
            alertBox.title = title
            alertBox.text = message
            alertBox.open()
        }
    }
}
