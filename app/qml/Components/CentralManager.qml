pragma Singleton
import QtQuick 2.15
import Qt.labs.settings 1.0

// The interface's global state: every screen, panel and dialog reads and writes these
// properties instead of talking to each other; a dialog is shown while its flag is set.
QtObject {
    id: manager

    // Session and connection
    property bool darkTheme: true
    property bool showLogin: true
    property bool cloud: true
    property bool connected: false
    property bool reconnect: true
    property var reopen: undefined
    property var disconnectedAt: undefined
    // When the service stopped answering while the socket stayed open; the reconnect rule takes
    // it as the time of the drop once that socket has closed.
    property var _lostAt: undefined
    property bool canMutate: false
    property string region: ""
    property var currentProject: tpjFile.currentProject
    property bool hasFileOpen: _sessionFlag("isOpened")
    property bool isUserProjectOwner: _sessionFlag("isOwner")
    property int connectedUserCount: tpjFile.connectedUserCount
    readonly property bool singleQuestionMode: tpjFile.singleQuestionMode
    property string currentAuthor: ""
    property int currentSourceId: -1

    // Dialog flags
    property bool showOpenFileDialog: false
    property bool showCloudOpenFileDialog: false
    property bool showIntroSlider: false
    property int showImportDialog: 0
    property bool showCSVImportDialog: false
    property bool showGeneralPreferencesDialog: false
    property bool showAboutDialog: false
    property bool showGroupEditor: false
    property int showGroupsDialogForMotifId: -1
    property int showMergeDialogForMotifId: -1
    property int showPreferencesDialogForMotif: -1
    property bool showMotifShortcutKeyEditorDialog: false
    property bool showMetadataEditor: false
    property int showInlineMetadataKeyValueEditor: 0
    property bool showEditQuestionsDialog: false
    property var showAnswerEditor: null
    property var promptDialogData: null
    property bool showMergeProjectsDialog: false
    property bool showExportQDPXDialog: false
    property int showExportDOCXDialog: 0
    property int saveAsRemote: 0
    property string reportOutputFolder: ""
    property string wordCloudOutputFolder: ""
    property int overlayCount: 0

    // Panels and views
    property bool showQueryScreen: false
    property bool twoPaneQuery: false
    property bool showQueryPanelInQueryScreen: true
    property var reportCriteria: null
    property bool showSearchPanel: false
    property bool searchPanelMinimized: false
    property bool showMetadataPanel: false
    property bool showMetadataOverviewPanel: false
    property bool showMetadataForMotif: false
    property int showHierarchyViewForMotif: -1
    property int showOverlapViewForMotifId: 0
    readonly property bool showingOverlapOrHierarchy: showOverlapViewForMotifId > 0
                                                      || showHierarchyViewForMotif > 0
    property int parentForNew: -1
    property bool showAsTreeView: false
    property bool showMemosPanel: false
    property int currentMemoId: -1
    property bool hasUserSelectedText: false
    property bool showChatPanel: false
    property bool newChatMessage: false
    readonly property bool canvasEnabled: !showSearchPanel || searchPanelMinimized
    readonly property string topRightText: showSearchPanel ? qsTr("Search Results") : ""

    // Canvas and codings
    readonly property int canvasBaseWidth: 700
    readonly property real canvasAspectRatio: 4 / 3
    readonly property int canvasBaseHeight: canvasBaseWidth / canvasAspectRatio
    property real canvasBaseScale: 1.0
    property bool autoArrangeMotifs: false
    // MotifProxyModel.NoSort and TessaroQML.OrderAscending, the first value of each.
    property int motifsOrderField: 0
    property int motifsOrder: 0
    property bool animationsOn: false
    property int totalNumberOfHighlights: 0
    property bool showNumberOfCodingsInMotifs: false

    // Text and project preferences
    property int highlightsColumnWidth: 55
    property int sourceFontSize: 13
    property bool generateOverlapViews: false
    property bool generateHierarchyViews: false
    property int memoColumnSize: 150
    readonly property real lineHeight: lineProbe.contentHeight / 4
    readonly property QtObject preferenceKeys: QtObject {
        readonly property string highlightsColumnWidth: "HighlightsColumn.Width"
        readonly property string sourceFontSize: "Source.FontSize"
        readonly property string showNumberOfCodings: "CircleMotif.ShowNumberOfCodings"
        readonly property string generateOverlapViews: "Report.GenerateOverlapViews"
        readonly property string generateHierarchyViews: "Report.GenerateHierarchyViews"
    }

    // The clock of the reconnect rule, in milliseconds; tests replace it.
    property var now: function () { return Date.now() }

    readonly property var _autopositionArray: [
        [[0.5, 0.5]],
        [[0.2, 0.5], [0.8, 0.5]],
        [[0.2, 0.2], [0.8, 0.2], [0.5, 0.8]],
        [[0.2, 0.2], [0.8, 0.2], [0.2, 0.8], [0.8, 0.8]],
        [[0.2, 0.2], [0.8, 0.2], [0.2, 0.8], [0.8, 0.8], [0.5, 0.5]],
        [[0.2, 0.2], [0.5, 0.2], [0.8, 0.2], [0.2, 0.8], [0.5, 0.8], [0.8, 0.8]],
        [[0.2, 0.2], [0.5, 0.2], [0.8, 0.2], [0.35, 0.5], [0.65, 0.5], [0.2, 0.8], [0.5, 0.8]],
        [[0.2, 0.3], [0.4, 0.3], [0.6, 0.3], [0.8, 0.3], [0.2, 0.7], [0.4, 0.7], [0.6, 0.7],
         [0.8, 0.7]],
        [[0.15, 0.15], [0.5, 0.15], [0.85, 0.15], [0.15, 0.5], [0.5, 0.5], [0.85, 0.5],
         [0.15, 0.85], [0.5, 0.85], [0.85, 0.85]],
        [[0.2, 0.2], [0.4, 0.2], [0.6, 0.2], [0.8, 0.2], [0.33, 0.5], [0.66, 0.5], [0.2, 0.8],
         [0.4, 0.8], [0.6, 0.8], [0.8, 0.8]],
        [[0.2, 0.2], [0.4, 0.2], [0.6, 0.2], [0.8, 0.2], [0.3, 0.5], [0.5, 0.5], [0.7, 0.5],
         [0.2, 0.8], [0.4, 0.8], [0.6, 0.8], [0.8, 0.8]],
        [[0.2, 0.15], [0.4, 0.15], [0.6, 0.15], [0.8, 0.15], [0.2, 0.5], [0.4, 0.5], [0.6, 0.5],
         [0.8, 0.5], [0.2, 0.85], [0.4, 0.85], [0.6, 0.85], [0.8, 0.85]]
    ]

    property bool _loadingPreferences: false
    // The control under the pointer whose hover text the status bar shows, and that text.
    property var _hoveredControl: null
    property string _hoverMessage: ""

    signal notifyMotifsChanged()
    signal notifyMotifUpdated(int motifId)
    signal notifyHighlightsCountChanged()
    signal notifyHighlightsChanged(int sourceId, int questionId)
    signal notifyHighlightHovered(int highlightId)
    signal notifyNewSourceAdded(int sourceId)
    signal notifySourcesChanged()
    signal notifyStructuredQuestionChanged(int questionId, int sourceId)
    signal notifyQuestionsChanged()
    signal notifyMemoAdded(int memoId)
    signal notifyGroupsChanged()
    signal notifyMetadataUpdated(bool isKey, int id)
    signal showStatusMessage(string message, int timeout)
    signal dismissStatusMessage(string message)
    signal actionHoverChanged(bool hovered, string actionText, string actionTooltip)
    signal rearrangeInManualSortRequested(int motifId, int canvasX, int canvasY)
    signal promptDialogAccepted(string value, var data)
    signal promptDialogCancelled(var data)
    signal showAlert(string title, string message)
    signal setNewUndoStackLock()
    signal removeUndoStackLock()
    signal reportRequested()

    function openProject(project, password, isNew, singleQuestion, ignoreLock) {
        var opened = tpjFile.openProject(project, isNew, password, singleQuestion, ignoreLock)
        if (opened)
            _loadPreferences()
        // Replaying a creation would delete the project file and start it empty: once the
        // project exists, a reopen opens it.
        reopen = {
            project: project,
            password: password,
            isNew: opened ? false : isNew,
            singleQuestion: singleQuestion,
            ignoreLock: ignoreLock,
            timestamp: now()
        }
        return opened
    }

    function switchToDefaultView() {
        showMetadataPanel = false
        showSearchPanel = false
        showMetadataOverviewPanel = false
        showQueryScreen = false
        showOverlapViewForMotifId = -1
        showHierarchyViewForMotif = -1
    }

    // A place outside the list (an index below 0 or not below the count, as a delegate asks
    // while its row is going away) is the corner (0, 0).
    function getAutoposition(index, totalCount) {
        if (index < 0 || index >= totalCount)
            return { x: 0, y: 0 }
        if (totalCount >= 1 && totalCount <= 12) {
            var position = _autopositionArray[totalCount - 1][index]
            return { x: canvasBaseWidth * position[0], y: canvasBaseHeight * position[1] }
        }
        var rows = Math.floor(Math.sqrt(totalCount))
        var columns = Math.ceil(totalCount / rows)
        return {
            x: (0.9 * canvasBaseWidth / columns) * (index % columns) + 0.08 * canvasBaseWidth,
            y: (0.9 * canvasBaseHeight / rows) * Math.floor(index / columns)
               + 0.08 * canvasBaseHeight
        }
    }

    function setMotifAutoArrangeMode(autoArrange, orderField) {
        motifsOrderField = orderField
        autoArrangeMotifs = autoArrange
    }

    function onButtonHoverChanged(button) {
        var hovered = button.hovered === true
        var shown = _hoveredControl === button ? _hoverMessage : ""
        if (hovered)
            _hoveredControl = button
        actionHoverChanged(hovered,
                           button.text !== undefined ? String(button.text) : "",
                           button.tooltip !== undefined ? String(button.tooltip) : "")
        // A control whose text changed while the pointer was on it takes away what it showed.
        if (!hovered && shown !== "") {
            _forgetHover(button)
            dismissStatusMessage(shown)
        }
    }

    // A control that goes away under the pointer takes its hover text with it.
    function onButtonDestroyed(button) {
        if (_hoveredControl !== button)
            return
        var shown = _hoverMessage
        _forgetHover(button)
        dismissStatusMessage(shown)
    }

    function _forgetHover(button) {
        if (_hoveredControl !== button)
            return
        _hoveredControl = null
        _hoverMessage = ""
    }

    // A flag of the session that it offers as a property or as a call.
    function _sessionFlag(name) {
        var value = tpjFile[name]
        return typeof value === "function" ? value.call(tpjFile) === true : value === true
    }

    function _showOpenDialogOfMode(shown) {
        if (cloud)
            showCloudOpenFileDialog = shown
        else
            showOpenFileDialog = shown
    }

    function _loadPreferences() {
        var keys = preferenceKeys
        var width = parseInt(tpjFile.getPreference(keys.highlightsColumnWidth,
                                                   highlightsColumnWidth), 10)
        if (!isNaN(width))
            highlightsColumnWidth = width
        var fontSize = parseInt(tpjFile.getPreference(keys.sourceFontSize, sourceFontSize), 10)
        if (!isNaN(fontSize))
            sourceFontSize = fontSize
        var codings = tpjFile.getPreference(keys.showNumberOfCodings, showNumberOfCodingsInMotifs)
        _loadingPreferences = true
        showNumberOfCodingsInMotifs = codings === true || codings === "true" || codings === "1"
        _loadingPreferences = false
        generateOverlapViews = _reportSwitch(keys.generateOverlapViews, generateOverlapViews)
        generateHierarchyViews = _reportSwitch(keys.generateHierarchyViews, generateHierarchyViews)
    }

    // A stored report switch is on only as the text "1"; a missing one keeps its value.
    function _reportSwitch(key, current) {
        var stored = tpjFile.getPreference(key, current)
        return typeof stored === "boolean" ? stored : String(stored) === "1"
    }

    onCurrentAuthorChanged: {
        tpjFile.setCurrentAuthor(currentAuthor)
        appHelper.setCurrentAuthor(currentAuthor)
    }

    onNotifyHighlightsChanged: totalNumberOfHighlights = tpjFile.totalHighlightsCount()

    onNotifyMemoAdded: {
        if (memoId === idManager.maxMemoId()) {
            showMemosPanel = true
            currentMemoId = memoId
        }
    }

    onShowSearchPanelChanged: {
        if (showSearchPanel) {
            showMetadataOverviewPanel = false
            showMetadataPanel = false
        } else {
            searchPanelMinimized = false
        }
    }

    onShowMetadataPanelChanged: {
        if (showMetadataPanel) {
            showMetadataOverviewPanel = false
            showSearchPanel = false
        }
    }

    // Saved only when the user changes it with the right to write: the value read at open is
    // not written back.
    onShowNumberOfCodingsInMotifsChanged: {
        if (!_loadingPreferences && canMutate)
            tpjFile.savePreference(preferenceKeys.showNumberOfCodings, showNumberOfCodingsInMotifs)
    }

    onShowingOverlapOrHierarchyChanged: {
        if (showingOverlapOrHierarchy) {
            showSearchPanel = false
            setNewUndoStackLock()
        } else {
            removeUndoStackLock()
        }
    }

    onShowQueryScreenChanged: {
        if (showQueryScreen)
            setNewUndoStackLock()
        else
            removeUndoStackLock()
    }

    onShowHierarchyViewForMotifChanged: {
        if (showHierarchyViewForMotif === -1) {
            parentForNew = -1
            showMetadataForMotif = false
        } else {
            parentForNew = showHierarchyViewForMotif
        }
    }

    onActionHoverChanged: {
        var message = actionTooltip !== "" ? actionTooltip : actionText
        if (hovered) {
            _hoverMessage = message
            showStatusMessage(message, 0)
        } else {
            dismissStatusMessage(message)
        }
    }

    onConnectedChanged: {
        if (!connected) {
            disconnectedAt = now()
            return
        }
        if (reopen === undefined || disconnectedAt === undefined)
            return
        var openedShortlyBefore = Math.abs(disconnectedAt - reopen.timestamp) < 60000
        var project = reopen.project
        var shared = project !== undefined && project !== null && project.shared_count > 0
        var longDown = now() - disconnectedAt > appHelper.wsTimeout()
        if (openedShortlyBefore || (longDown && shared))
            openProject(reopen.project, reopen.password, reopen.isNew, reopen.singleQuestion,
                        reopen.ignoreLock)
    }

    property Text lineProbe: Text {
        visible: false
        enabled: false
        text: "a\na\na\na"
    }

    property Settings settings: Settings {
        property alias darkTheme: manager.darkTheme
    }

    property Connections sessionConnections: Connections {
        target: tpjFile
        ignoreUnknownSignals: true

        function onIsOpenedChanged() {
            undoManager.clearStack()
            manager.switchToDefaultView()
        }
        function onFileClosed() {
            manager.reopen = undefined
            manager.hasFileOpen = false
            manager._showOpenDialogOfMode(true)
        }
        function onFileOpened() {
            manager.hasFileOpen = true
            manager.canMutate = tpjFile.canMutate
            manager._showOpenDialogOfMode(false)
        }
        function onCanMutateChanged() {
            manager.canMutate = tpjFile.canMutate
        }
        function onNewMotifAdded(motifId) {
            manager.showPreferencesDialogForMotif = motifId
        }
        function onConnected() {
            manager.region = appHelper.region !== undefined ? String(appHelper.region) : ""
            manager.reconnect = true
            manager._lostAt = undefined
            manager.connected = true
        }
        // Down while the socket stays open: when the service answers again nothing was lost, so
        // the reconnect rule is not armed; a close that follows arms it with the loss's time.
        function onConnectionLost() {
            manager.reconnect = true
            manager.connected = false
            if (manager.disconnectedAt !== undefined)
                manager._lostAt = manager.disconnectedAt
            manager.disconnectedAt = undefined
        }
        function onDisconnected() {
            manager.reconnect = true
            manager.connected = false
            if (manager.disconnectedAt === undefined)
                manager.disconnectedAt = manager._lostAt !== undefined ? manager._lostAt
                                                                        : manager.now()
            manager._lostAt = undefined
        }
        function onClosedDueToAnotherSession() {
            manager.reconnect = false
            manager.connected = false
        }
        function onMotifsUpdated() {
            manager.notifyMotifsChanged()
        }
        function onMotifUpdated(motifId) {
            manager.notifyMotifUpdated(motifId)
        }
        function onMotifDeleted(motifId) {
            manager.notifyMotifUpdated(motifId)
        }
        function onHighlightsUpdated(sourceId, questionId) {
            manager.notifyHighlightsChanged(sourceId, questionId)
        }
        function onNewSourceAdded(sourceId) {
            manager.notifyNewSourceAdded(sourceId)
        }
        function onSourcesChanged() {
            manager.notifySourcesChanged()
        }
        function onAnswerChanged(sourceId, questionId) {
            manager.notifyStructuredQuestionChanged(questionId, sourceId)
        }
        function onQuestionsChanged() {
            manager.notifyQuestionsChanged()
        }
        function onMemoSaved(memo) {
            manager.notifyMemoAdded(memo.memoId)
        }
        function onGroupsUpdated() {
            manager.notifyGroupsChanged()
        }
        function onMetadataUpdated(isKey, id) {
            manager.notifyMetadataUpdated(isKey, id)
        }
    }

    property Connections controllerConnections: Connections {
        target: appHelper

        function onUserInvokedFileChanged() {
            if (appHelper.userInvokedFile !== "" && !manager.showOpenFileDialog)
                manager.showOpenFileDialog = true
        }
    }
}
