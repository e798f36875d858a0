import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import Qt.labs.settings 1.0
import Tessaro 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../Buttons"
import "../../dialogs/PromptDialogs/RecentFiles.js" as RecentFiles

// The tool bar over the left side: project, export, undo, view, group, query, help and settings
// commands. It reads and writes the central manager; the query screen is reached through
// currentItem.
Rectangle {
    id: bar

    property var currentItem: null
    readonly property bool onQueryScreen: CentralManager.showQueryScreen
    readonly property bool inOverlapOrHierarchy: CentralManager.showingOverlapOrHierarchy
    readonly property bool sourceShown: CentralManager.currentSourceId > 0
    readonly property bool inTreeView: CentralManager.showAsTreeView

    // The undo bound: while it is set, Undo never goes below bottomLimitIndex and Redo waits
    // until Undo was used.
    property int bottomLimitIndex: -1
    property bool undidSomething: false
    readonly property bool undoEnabled: undoManager.canUndo
                                        && (bottomLimitIndex < 0 || undoManager.index > bottomLimitIndex)
    readonly property bool redoEnabled: undoManager.canRedo && (bottomLimitIndex < 0 || undidSomething)

    property int numberOfChecked: 0
    property bool sortByLeftQuery: true
    readonly property alias viewMenu: viewMenu
    readonly property alias groupsMenu: groupsMenu
    readonly property alias helpMenu: helpMenu

    signal actionItemClicked(string actionId)
    signal reportRequested()

    function undo() {
        if (!undoEnabled || CentralManager.overlayCount > 0)
            return
        undidSomething = true
        undoManager.undo()
    }

    function redo() {
        if (!redoEnabled || CentralManager.overlayCount > 0)
            return
        undoManager.redo()
    }

    // The current arrangement, as the view menu names it.
    function arrangement() {
        if (!CentralManager.autoArrangeMotifs)
            return CentralManager.motifsOrderField === MotifProxyModel.NoSort ? "default" : ""
        return CentralManager.motifsOrderField === MotifProxyModel.NoSort
                ? "manual" : String(CentralManager.motifsOrderField)
    }

    function openProjectFileDialog(mode) {
        projectFileDialog.mode = mode
        projectFileDialog.open()
    }

    // Saves or exports the project to the chosen address of the project-file dialog; the file
    // is a project file whatever name was typed.
    function projectFileChosen(mode, fileUrl) {
        var path = RecentFiles.withProjectSuffix(Utils.filePathFromUrl(fileUrl))
        var ok = false
        var message = ""
        switch (mode) {
        case 1:
            ok = tpjFile.saveAs(path)
            // The copy is the open project now: the recent list offers it from here on.
            if (ok === true)
                rememberRecentProject(path)
            message = qsTr("An error occurred while making file copy.")
            break
        case 2:
            // The exports answer [success, message].
            ok = tpjFile.exportTPJStructure(path)[0]
            message = qsTr("An error occurred while exporting TPJ structure.")
            break
        case 3:
            ok = tpjFile.exportTPJSources(path)[0]
            message = qsTr("An error occurred while exporting TPJ file with sources.")
            break
        case 5:
            // The download wants the file's URL, not its path.
            ok = appHelper.downloadProject(CentralManager.currentProject.project_uuid,
                                           RecentFiles.fileUrl(path))
            message = qsTr("An error occurred while downloading the project.")
            break
        }
        if (ok !== true)
            CentralManager.showStatusMessage(message, 5000)
    }

    // Puts the project file first in the recent list, as an open from the open dialog does. The
    // list is read from the settings as they are now: the open dialog writes it too.
    function rememberRecentProject(path) {
        var store = recentSettings.createObject(bar)
        var name = RecentFiles.fileName(path)
        var entry = RecentFiles.find(store.recentFiles, name, path)
        store.recentFiles = RecentFiles.updated(store.recentFiles, name, path,
                                                entry ? entry.backup : undefined)
        store.destroy()
    }

    function exportCsvTo(path) {
        if (appHelper.isDirectoryWritable(path)) {
            if (tpjFile.exportAsCSV(path) !== true)
                CentralManager.showAlert(qsTr("Export Error"), qsTr("An error occurred during CSV export!"))
        } else {
            CentralManager.showAlert(qsTr("Export Error"),
                                     qsTr("The selected CSV export output directory is not writable.\n\nDirectory: %1")
                                     .arg(path))
        }
    }

    // Ticks or unticks a group: the group filter goes on with the first ticked group and off
    // with the last.
    function setGroupTicked(groupId, ticked) {
        if (numberOfChecked === 0 && ticked)
            tpjFile.applyGroupFilter(true)
        tpjFile.setGroupVisible(groupId, ticked)
        numberOfChecked += ticked ? 1 : -1
        if (numberOfChecked <= 0) {
            numberOfChecked = 0
            tpjFile.applyGroupFilter(false)
        }
    }

    function _popup(menu, button) {
        menu.open(button)
    }

    height: Units.dp(70)
    color: ApplicationStyle.bar_background_color

    onReportRequested: CentralManager.reportOutputFolder = appHelper.createReportFolder()

    Connections {
        target: CentralManager

        function onSetNewUndoStackLock() {
            bar.undidSomething = false
            bar.bottomLimitIndex = undoManager.index
        }
        function onRemoveUndoStackLock() {
            bar.bottomLimitIndex = -1
        }
        function onReportRequested() {
            bar.reportRequested()
        }
    }

    Shortcut {
        sequence: "Ctrl+Z"
        onActivated: bar.undo()
    }
    Shortcut {
        sequence: "Ctrl+Y"
        onActivated: bar.redo()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Units.dp(10)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.dp(12)

        TessaroToolButton {
            objectName: "homeButton"
            text: qsTr("Home")
            iconSource: Utils.iconSource("home", pressed)
            onClicked: {
                bar.actionItemClicked("action_home")
                CentralManager.switchToDefaultView()
            }
        }
        TessaroToolButton {
            id: projectButton

            objectName: "projectButton"
            text: qsTr("Project")
            tooltip: qsTr("Manage project.")
            iconSource: Utils.iconSource("project", pressed)
            onClicked: bar._popup(projectMenu, projectButton)
        }
        TessaroToolButton {
            id: exportButton

            objectName: "exportButton"
            text: qsTr("Export")
            tooltip: qsTr("Export the project in the selected format.")
            visible: !bar.inOverlapOrHierarchy
            iconSource: Utils.iconSource("export", pressed)
            onClicked: bar._popup(bar.onQueryScreen ? queryExportMenu : exportMenu, exportButton)
        }
        TessaroToolButton {
            objectName: "undoButton"
            text: qsTr("Undo")
            tooltip: undoManager.undoText
            enabled: bar.undoEnabled
            iconSource: Utils.iconSource("undo", pressed)
            onClicked: bar.undo()
        }
        TessaroToolButton {
            objectName: "redoButton"
            text: qsTr("Redo")
            tooltip: undoManager.redoText
            enabled: bar.redoEnabled
            iconSource: Utils.iconSource("redo", pressed)
            onClicked: bar.redo()
        }
        TessaroToolButton {
            id: viewButton

            objectName: "viewButton"
            text: qsTr("View")
            tooltip: qsTr("Customise current view.")
            visible: !bar.onQueryScreen || CentralManager.twoPaneQuery
            iconSource: Utils.iconSource("view", pressed)
            onClicked: bar._popup(bar.onQueryScreen ? queryViewMenu : viewMenu, viewButton)
        }
        TessaroToolButton {
            id: groupsButton

            objectName: "groupsButton"
            text: qsTr("Groups")
            tooltip: qsTr("Manage groups and their visibility.")
            visible: !bar.onQueryScreen && !bar.inOverlapOrHierarchy
            iconSource: Utils.iconSource("groups", pressed || bar.numberOfChecked > 0)
            onClicked: bar._popup(groupsMenu, groupsButton)
        }
        TessaroToolButton {
            objectName: "queryButton"
            text: qsTr("Query")
            tooltip: qsTr("Show query screen.")
            visible: !bar.onQueryScreen && !bar.inOverlapOrHierarchy
            iconSource: Utils.iconSource("query", pressed)
            onClicked: CentralManager.showQueryScreen = true
        }
        TessaroToolButton {
            objectName: "panelButton"
            text: qsTr("Panel")
            tooltip: qsTr("Toggle top query panel.")
            visible: bar.onQueryScreen
            iconSource: Utils.iconSource("panel", pressed)
            onClicked: CentralManager.showQueryPanelInQueryScreen = !CentralManager.showQueryPanelInQueryScreen
        }
        TessaroToolButton {
            objectName: "compareButton"
            text: CentralManager.twoPaneQuery ? qsTr("Single") : qsTr("Compare")
            tooltip: CentralManager.twoPaneQuery ? qsTr("Single query mode.") : qsTr("Comparison query mode.")
            visible: bar.onQueryScreen
            enabled: CentralManager.showQueryPanelInQueryScreen
            iconSource: Utils.iconSource("compare", pressed)
            onClicked: CentralManager.twoPaneQuery = !CentralManager.twoPaneQuery
        }
        TessaroToolButton {
            objectName: "updateButton"
            text: qsTr("Update")
            tooltip: qsTr("Update the query based on View settings.")
            visible: bar.onQueryScreen
            iconSource: Utils.iconSource("update", pressed)
            onClicked: {
                if (bar.currentItem && typeof bar.currentItem.query === "function")
                    bar.currentItem.query(CentralManager.twoPaneQuery, bar.sortByLeftQuery)
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(10)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.dp(12)

        TessaroToolButton {
            id: helpButton

            objectName: "helpButton"
            text: qsTr("Help")
            tooltip: qsTr("Show help menu.")
            iconSource: Utils.iconSource("help", pressed)
            onClicked: bar._popup(helpMenu, helpButton)
        }
        TessaroToolButton {
            id: settingsButton

            objectName: "settingsButton"
            text: qsTr("Settings")
            iconSource: Utils.iconSource("settings", pressed)
            onClicked: bar._popup(settingsMenu, settingsButton)
        }
    }

    ToolMenu {
        id: projectMenu

        objectName: "projectMenu"

        ToolMenuItem {
            objectName: "openNewOrExisting"
            text: qsTr("Open New or Existing")
            onTriggered: CentralManager._showOpenDialogOfMode(true)
        }
        ToolMenuItem {
            objectName: "saveAsEntry"
            text: qsTr("Save As...")
            enabled: bar.sourceShown
            onTriggered: CentralManager.cloud ? CentralManager.saveAsRemote = 1 : bar.openProjectFileDialog(1)
        }
        ToolMenuItem {
            text: qsTr("Download Project")
            shown: CentralManager.cloud
            enabled: bar.sourceShown
            onTriggered: bar.openProjectFileDialog(5)
        }
        ToolMenuItem {
            text: qsTr("Merge Projects")
            enabled: bar.sourceShown
            onTriggered: CentralManager.showMergeProjectsDialog = true
        }
        ToolMenuItem {
            text: qsTr("Manage Projects")
            onTriggered: appHelper.manageProjects()
        }
    }

    ToolMenu {
        id: exportMenu

        objectName: "exportMenu"

        ToolMenuItem {
            text: qsTr("Create Report")
            enabled: bar.sourceShown
            onTriggered: bar.reportRequested()
        }
        ToolMenuItem {
            text: qsTr("Create WordCloud")
            enabled: bar.sourceShown
            onTriggered: CentralManager.wordCloudOutputFolder = appHelper.createWordCloudFolder()
        }
        ToolMenuItem {
            text: qsTr("Export Spreadsheet (CSV)")
            enabled: bar.sourceShown
            onTriggered: csvFolderDialog.open()
        }
        ToolMenuItem {
            objectName: "exportWordEntry"
            text: qsTr("Export Sources as Word Document")
            enabled: bar.sourceShown
            onTriggered: CentralManager.showExportDOCXDialog = 1
        }
        ToolMenuItem {
            text: qsTr("Individual Sources as Word Document")
            enabled: bar.sourceShown
            onTriggered: CentralManager.showExportDOCXDialog = 2
        }
        ToolMenuItem {
            objectName: "exportQdpxEntry"
            text: qsTr("Export as REFI-QDA")
            enabled: bar.sourceShown
            onTriggered: CentralManager.showExportQDPXDialog = true
        }
        ToolMenuItem {
            objectName: "exportSourcesEntry"
            text: qsTr("Export Project (Sources Only)")
            enabled: bar.sourceShown
            onTriggered: CentralManager.cloud ? CentralManager.saveAsRemote = 2 : bar.openProjectFileDialog(3)
        }
        ToolMenuItem {
            text: qsTr("Export Project (Structure Only)")
            enabled: bar.sourceShown
            onTriggered: CentralManager.cloud ? CentralManager.saveAsRemote = 3 : bar.openProjectFileDialog(2)
        }
    }

    ToolMenu {
        id: queryExportMenu

        objectName: "queryExportMenu"

        ToolMenuItem {
            objectName: "leftQueryReportEntry"
            text: qsTr("Left Query Report")
            enabled: bar.sourceShown
            onTriggered: if (bar.currentItem) bar.currentItem.report(true)
        }
        ToolMenuItem {
            objectName: "rightQueryReportEntry"
            text: qsTr("Right Query Report")
            shown: CentralManager.twoPaneQuery
            enabled: bar.sourceShown
            onTriggered: if (bar.currentItem) bar.currentItem.report(false)
        }
    }

    ToolMenu {
        id: viewMenu

        readonly property bool arrangeable: !bar.inOverlapOrHierarchy

        objectName: "viewMenu"
        enabled: !bar.onQueryScreen

        Repeater {
            model: [
                { name: "default", text: qsTr("Default (No Auto Arrange)"), auto: false,
                  field: MotifProxyModel.NoSort },
                { name: "manual", text: qsTr("Auto Arrange - Manual Order"), auto: true,
                  field: MotifProxyModel.NoSort },
                { name: String(MotifProxyModel.ByTitleAscending), text: qsTr("Arrange by Title - Ascending"),
                  auto: true, field: MotifProxyModel.ByTitleAscending },
                { name: String(MotifProxyModel.ByTitleDescending), text: qsTr("Arrange by Title - Descending"),
                  auto: true, field: MotifProxyModel.ByTitleDescending },
                { name: String(MotifProxyModel.ByTimestampAscending),
                  text: qsTr("Arrange by Last Created - Ascending"), auto: true,
                  field: MotifProxyModel.ByTimestampAscending },
                { name: String(MotifProxyModel.ByTimestampDescending),
                  text: qsTr("Arrange by Last Created - Descending"), auto: true,
                  field: MotifProxyModel.ByTimestampDescending },
                { name: String(MotifProxyModel.ByNumberOfHighlightsAscending),
                  text: qsTr("Arrange by Number of Quotes - Ascending"), auto: true,
                  field: MotifProxyModel.ByNumberOfHighlightsAscending },
                { name: String(MotifProxyModel.ByNumberOfHighlightsDescending),
                  text: qsTr("Arrange by Number of Quotes - Descending"), auto: true,
                  field: MotifProxyModel.ByNumberOfHighlightsDescending }
            ]
            delegate: ToolMenuItem {
                objectName: "arrange_" + modelData.name
                text: modelData.text
                shown: modelData.name !== "manual" || !bar.inTreeView
                checkable: true
                checked: bar.arrangement() === modelData.name
                enabled: viewMenu.arrangeable && !checked
                onTriggered: CentralManager.setMotifAutoArrangeMode(modelData.auto, modelData.field)
            }
        }
        ToolMenuItem {
            separator: true
        }
        ToolMenuItem {
            objectName: "treeViewEntry"
            text: qsTr("Motifs as Tree View")
            checkable: true
            checked: CentralManager.showAsTreeView
            enabled: viewMenu.arrangeable
            onTriggered: CentralManager.showAsTreeView = !CentralManager.showAsTreeView
        }
        ToolMenuItem {
            objectName: "numberOfCodingsEntry"
            text: qsTr("Show Number of Codings")
            checkable: true
            checked: CentralManager.showNumberOfCodingsInMotifs
            enabled: !bar.onQueryScreen && !bar.inTreeView
            onTriggered: CentralManager.showNumberOfCodingsInMotifs = !CentralManager.showNumberOfCodingsInMotifs
        }
    }

    ToolMenu {
        id: queryViewMenu

        objectName: "queryViewMenu"

        ToolMenuItem {
            text: qsTr("Sort by Left Query")
            checkable: true
            checked: bar.sortByLeftQuery
            onTriggered: bar.sortByLeftQuery = true
        }
        ToolMenuItem {
            text: qsTr("Sort by Right Query")
            shown: CentralManager.twoPaneQuery
            checkable: true
            checked: !bar.sortByLeftQuery
            onTriggered: bar.sortByLeftQuery = false
        }
    }

    ToolMenu {
        id: groupsMenu

        readonly property var groupModel: typeof tpjFile.getGroupModel === "function"
                                          ? tpjFile.getGroupModel() : null
        readonly property int groupCount: groupModel ? groupModel.count : 0

        objectName: "groupsMenu"
        enabled: !bar.onQueryScreen

        ToolMenuItem {
            text: qsTr("New/Change Group")
            enabled: CentralManager.canMutate
            onTriggered: CentralManager.showGroupEditor = true
        }
        Repeater {
            id: groupEntries

            model: groupsMenu.groupModel
            delegate: ToolMenuItem {
                text: model.title
                checkable: true
                checked: model.visible === true
                // The model changes a group's visibility silently, so the entry keeps its own
                // tick.
                onTriggered: {
                    var ticked = !checked
                    bar.setGroupTicked(model.groupId, ticked)
                    checked = ticked
                }
            }
        }
        ToolMenuItem {
            readonly property bool allTicked: groupsMenu.groupCount > 0
                                              && bar.numberOfChecked === groupsMenu.groupCount

            objectName: "checkAllEntry"
            text: allTicked ? qsTr("Uncheck all") : qsTr("Check All")
            checkable: true
            checked: allTicked
            onTriggered: {
                var ticked = !allTicked
                for (var i = 0; i < groupEntries.count; ++i) {
                    var entry = groupEntries.itemAt(i)
                    if (entry.checked !== ticked)
                        entry.trigger()
                }
            }
        }
    }

    ToolMenu {
        id: helpMenu

        objectName: "helpMenu"

        ToolMenuItem {
            text: qsTr("Manage Account")
            shown: CentralManager.cloud
            onTriggered: appHelper.manageAccount()
        }
        ToolMenuItem {
            text: qsTr("Show Introduction")
            onTriggered: CentralManager.showIntroSlider = true
        }
        ToolMenuItem {
            objectName: "manualEntry"
            text: qsTr("Download Manual")
            enabled: appHelper.manualUrl.toString() !== ""
            onTriggered: appHelper.openUrl(appHelper.manualUrl)
        }
        ToolMenuItem {
            objectName: "aboutEntry"
            text: qsTr("About")
            onTriggered: CentralManager.showAboutDialog = true
        }
    }

    ToolMenu {
        id: settingsMenu

        objectName: "settingsMenu"

        ToolMenuItem {
            objectName: "generalPreferencesEntry"
            text: qsTr("General Project Preferences")
            onTriggered: CentralManager.showGeneralPreferencesDialog = true
        }
        ToolMenuItem {
            text: qsTr("Motif Coding Shortcut Keys")
            enabled: CentralManager.canMutate
            onTriggered: CentralManager.showMotifShortcutKeyEditorDialog = true
        }
    }

    FileDialog {
        id: projectFileDialog

        property int mode: 1

        title: mode === 2 ? qsTr("Save .tpj file with structure.") : qsTr("Save as...")
        folder: shortcuts.documents
        selectExisting: false
        nameFilters: [qsTr("TPJ Files (*.TPJ *.tpj)")]
        onAccepted: bar.projectFileChosen(mode, fileUrl)
    }

    Component {
        id: recentSettings

        Settings {
            property string recentFiles: "[]"
        }
    }

    FileDialog {
        id: csvFolderDialog

        title: qsTr("Select CSV export folder.")
        folder: shortcuts.documents
        selectFolder: true
        onAccepted: bar.exportCsvTo(Utils.filePathFromUrl(fileUrl))
    }
}
