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

    // Where the documents of the screens and dialogs are found (the QML root).
    property url documentRoot: Qt.resolvedUrl("../../")
    readonly property string projectName: CentralManager.currentProject
                                          && CentralManager.currentProject.name
                                          ? String(CentralManager.currentProject.name) : ""
    readonly property bool overlayShown: stack.currentItem !== null
                                         && stack.currentItem !== undefined
                                         && stack.currentItem.objectName === "connectionLostOverlay"
    property var _documentExists: ({})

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

    // Whether a document of the interface is built; a dialog whose document is missing is skipped.
    function documentExists(path) {
        if (_documentExists[path] === undefined) {
            var component = Qt.createComponent(documentUrl(path), Component.PreferSynchronous)
            _documentExists[path] = component.status !== Component.Error
            component.destroy()
        }
        return _documentExists[path]
    }

    function _activeRow(rows) {
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].active() && documentExists(rows[i].path))
                return i
        }
        return -1
    }

    function _showRow(loader, rows, index) {
        loader.row = index
        if (index < 0) {
            loader.source = ""
            return
        }
        var row = rows[index]
        loader.setSource(Qt.resolvedUrl("../../dialogs/DialogBase.qml"), {
            implementation: documentUrl(row.path),
            implementationProperties: row.properties ? row.properties() : {},
            objectName: row.name,
            fadeByOwner: loader === firstLoader
        })
    }

    // Closes a dialog of the first loader as soon as a picture of it is taken, and fades the
    // picture out while the next dialog is built. Without a picture the dialog closes at once.
    function _fadeOut(base) {
        var done = false
        var finish = function () {
            if (done)
                return
            done = true
            leavingFadeBound.stop()
            if (firstLoader.item === base)
                base.closed()
        }
        leavingFadeBound.finish = finish
        leavingFadeBound.restart()
        var grabbing = base.grabToImage(function (result) {
            if (done)
                return
            leavingPicture.source = result.url
            leavingFade.restart()
            finish()
        })
        if (!grabbing)
            finish()
    }

    function _deleteFolder(folder) {
        if (typeof appHelper.deleteFolder === "function")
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

    title: qsTr("Tessaro %1%2").arg(appHelper.applicationVersion())
                              .arg(projectName !== "" ? " - " + projectName : "")
    minimumWidth: 980
    minimumHeight: 680
    width: 1280
    height: 800
    color: ApplicationStyle.canvas_background_color

    onFirstRowChanged: _showRow(firstLoader, firstRows, firstRow)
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
                CentralManager.unhandledMouseClick(mouse)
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
            source: mainWindow.documentExists("controls/Window/ActionBar.qml")
                    ? mainWindow.documentUrl("controls/Window/ActionBar.qml") : ""
        }

        Loader {
            objectName: "chatPanel"
            z: 2
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: item ? Math.min(item.implicitWidth, stack.width) : 0
            height: item ? Math.min(item.implicitHeight, stack.height) : 0
            visible: CentralManager.showChatPanel && CentralManager.overlayCount === 0
            source: mainWindow.documentExists("Chat/ChatPanel.qml")
                    ? mainWindow.documentUrl("Chat/ChatPanel.qml") : ""
        }
    }

    Loader {
        id: mainScreen

        objectName: "mainScreen"
        visible: stack.currentItem === mainScreen
        source: mainWindow.documentExists("Screens/MainScreen/MainScreen.qml")
                ? mainWindow.documentUrl("Screens/MainScreen/MainScreen.qml") : ""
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
        source: mainWindow.documentExists("Screens/QueryScreen/MotifQueryScreen.qml")
                ? mainWindow.documentUrl("Screens/QueryScreen/MotifQueryScreen.qml") : ""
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

    Loader {
        id: firstLoader

        property int row: -1

        objectName: "firstLoader"
        anchors.fill: parent
        z: 100
        asynchronous: true
        enabled: !mainWindow.overlayShown
        opacity: mainWindow.overlayShown ? 0 : 1
    }

    // The picture of a first-loader dialog that is fading out.
    Image {
        id: leavingPicture

        objectName: "leavingPicture"
        anchors.fill: parent
        z: 100
        opacity: 0
        visible: opacity > 0
        cache: false

        NumberAnimation {
            id: leavingFade

            target: leavingPicture
            property: "opacity"
            from: 1
            to: 0
            duration: 200
            onFinished: leavingPicture.source = ""
        }
    }

    // A picture that does not come (no frame is drawn) does not keep the dialog.
    Timer {
        id: leavingFadeBound

        property var finish: null

        interval: 200
        onTriggered: if (finish) finish()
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

        function onLeaving() {
            mainWindow._fadeOut(firstLoader.item)
        }
        function onClosed() {
            if (firstLoader.row >= 0)
                mainWindow.firstRows[firstLoader.row].reset()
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

    // The Word export's file dialog exists only while it is asked for.
    Loader {
        active: CentralManager.showExportDOCXDialog > 0
        sourceComponent: Component {
            FileDialog {
                title: qsTr("Export to Word (*.docx)")
                folder: shortcuts.documents
                selectExisting: CentralManager.showExportDOCXDialog === 2
                selectFolder: CentralManager.showExportDOCXDialog === 2
                nameFilters: CentralManager.showExportDOCXDialog === 1
                             ? [qsTr("Word Files (*.docx *.DOCX)")] : []
                visible: true

                onAccepted: {
                    var oneFile = CentralManager.showExportDOCXDialog === 1
                    var exporter = oneFile ? appHelper.exportDocx
                                           : appHelper.exportDocxWithSeparateSources
                    var exported = typeof exporter === "function"
                                   && (oneFile ? appHelper.exportDocx(fileUrl)
                                               : appHelper.exportDocxWithSeparateSources(fileUrl))
                    if (!exported)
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
            } else if (stack.currentItem === queryScreen) {
                stack.pop()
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
