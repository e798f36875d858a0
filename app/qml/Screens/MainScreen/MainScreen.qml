import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Tessaro 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils
import "../../controls/Buttons"
import "../../controls/Window"
import "../../Source"
import "../../searchpanel"

// The working surface: the motif canvas with the status bar under it on the left, the column of
// the shown text with its source tabs, memo column, search results and property panels on the
// right.
Item {
    id: screen

    readonly property real canvasBaseScale: Math.min(canvasArea.width / CentralManager.canvasBaseWidth,
                                                     canvasArea.height / CentralManager.canvasBaseHeight)
    readonly property int leftWidth: leftSide.width
    property int actionHeight: 0
    readonly property alias statusBar: statusBar
    property bool interactiveFlickable: true
    property real zoom: statusBar.slider.value

    // The column's growth for the memo column, taken back when the memos close.
    property int _memoGrowth: 0
    readonly property int tabStripHeight: CentralManager.showSearchPanel
                                          || CentralManager.showMetadataOverviewPanel
                                          || CentralManager.showingOverlapOrHierarchy
                                          ? 0 : Units.dp(30)
    readonly property var importExtensions: ["txt", "rtf", "docx", "pdf"]
    property var droppedFiles: []
    readonly property string currentPanel: panelStack.currentItem
                                           ? panelStack.currentItem.objectName : ""

    // The document of the screen's own folder tree at that path.
    function hosted(path) {
        return Qt.resolvedUrl("../../" + path)
    }

    // The addresses of a drop that can be imported: those ending in an import extension.
    function importableFiles(urls) {
        var kept = []
        for (var i = 0; i < urls.length; ++i) {
            var address = String(urls[i])
            var lower = address.toLowerCase()
            for (var j = 0; j < importExtensions.length; ++j) {
                if (lower.endsWith(importExtensions[j])) {
                    kept.push(address)
                    break
                }
            }
        }
        return kept
    }

    function dropAllowed() {
        return CentralManager.hasFileOpen && CentralManager.singleQuestionMode
    }

    // Brings a new motif at (x, y) of the canvas into view.
    function motifAppeared(x, y) {
        if (!canvasScroll.visible || screen.zoom < 1.1 || CentralManager.showAsTreeView
                || CentralManager.autoArrangeMotifs)
            return
        var flick = canvasScroll.flickableItem
        var s = canvasBaseScale * screen.zoom
        var offset = Units.dp(30) * screen.zoom
        var moved = false
        if (x * s < flick.contentX + offset || x * s > flick.contentX + flick.width - offset) {
            flick.contentX = Math.max(0, Math.min(x * s - 2 * offset, flick.contentWidth - flick.width))
            moved = true
        }
        if (y * s < flick.contentY + offset || y * s > flick.contentY + flick.height - offset) {
            flick.contentY = Math.max(0, Math.min(y * s - 2 * offset, flick.contentHeight - flick.height))
            moved = true
        }
        if (moved)
            flick.flick(300, 300)
    }

    // Asks whether the source, as the session lists it, is to be removed.
    function removeSource(sourceId) {
        var source = tpjFile.source(sourceId)
        removeSourceBox.sourceId = sourceId
        removeSourceBox.text = Utils.formatArgs(
                    qsTr("Do you really want to remove source entitled \"%1\" (id = %2)?"),
                    source && source.title !== undefined ? source.title : "", sourceId)
        removeSourceBox.open()
    }

    function _panel(name) {
        switch (name) {
        case "metadataPanel": return metadataPanel
        case "searchResultsPanel": return searchResultsPanel
        case "partialAnswersPanel": return partialAnswersPanel
        case "summaryPanel": return summaryPanel
        }
        return textPanel
    }

    function _push(name) {
        if (currentPanel !== name)
            panelStack.push(_panel(name))
    }

    function _popTo(name) {
        panelStack.pop(_panel(name))
    }

    // The copy button and the panel's own request: the selected parts to the clipboard.
    function copySelectedParts() {
        if (panelBar.panelItem && panelBar.panelItem.hasSelectedText)
            appHelper.setClipboardText(panelBar.panelItem.getSelectedText())
    }

    // The check box and the panel's own request: every part selected, or none when all were.
    function selectAllParts() {
        var panel = panelBar.panelItem
        if (!panel)
            return
        if (panelBar.allSelected)
            panel.deselectAll()
        else
            panel.selectAll()
    }

    function _refreshSummary() {
        if (summaryPanel.item)
            summaryPanel.item.refresh()
    }

    function _inStack(name) {
        for (var i = 0; i < panelStack.depth; ++i) {
            var item = panelStack.get(i, StackView.DontLoad)
            if (item && item.objectName === name)
                return true
        }
        return false
    }

    // An opened project's models (the motifs, sources, answers and their statistics) load once the
    // screen has shown the project, so that it appears as soon for a large project as for an empty
    // one.
    ModelLoadGate {
        session: typeof tpjFile !== "undefined" ? tpjFile : null
        window: screen.Window.window
    }

    onCanvasBaseScaleChanged: CentralManager.canvasBaseScale = canvasBaseScale
    Component.onCompleted: {
        CentralManager.canvasBaseScale = canvasBaseScale
        // The list restores the open tabs of a project that is open already; later ones it
        // restores as their sources load.
        sourcesList.__completed = true
        sourcesList.updateView()
    }

    Connections {
        target: CentralManager

        function onShowMetadataPanelChanged() {
            if (CentralManager.showMetadataPanel)
                screen._push("metadataPanel")
            else if (!CentralManager.showSearchPanel)
                screen._popTo("textPanel")
        }
        function onShowSearchPanelChanged() {
            if (CentralManager.showSearchPanel)
                screen._push("searchResultsPanel")
            else if (!CentralManager.showMetadataPanel)
                screen._popTo("textPanel")
        }
        function onShowMetadataOverviewPanelChanged() {
            if (CentralManager.showMetadataOverviewPanel) {
                screen._refreshSummary()
                screen._push("summaryPanel")
            } else if (CentralManager.showMetadataPanel && screen.currentPanel !== "metadataPanel") {
                screen._popTo("metadataPanel")
            }
        }
        function onShowingOverlapOrHierarchyChanged() {
            if (CentralManager.showingOverlapOrHierarchy)
                screen._push("partialAnswersPanel")
            else if (screen.currentPanel === "partialAnswersPanel")
                panelStack.pop()
        }
        function onShowMetadataForMotifChanged() {
            if (CentralManager.showMetadataForMotif) {
                screen._refreshSummary()
                screen._push("summaryPanel")
            } else if (screen.currentPanel === "summaryPanel") {
                panelStack.pop()
            }
        }
        function onShowMemosPanelChanged() {
            if (CentralManager.showMemosPanel) {
                if (leftSide.width - leftSide.Layout.minimumWidth > CentralManager.memoColumnSize) {
                    screen._memoGrowth = CentralManager.memoColumnSize
                    rightColumn.width += screen._memoGrowth
                }
            } else if (screen._memoGrowth > 0) {
                rightColumn.width -= screen._memoGrowth
                screen._memoGrowth = 0
            }
        }
    }

    Connections {
        target: tpjFile
        ignoreUnknownSignals: true

        function onMotifAppeared(x, y) {
            screen.motifAppeared(x, y)
        }
    }

    SplitView {
        id: split

        objectName: "split"
        anchors.fill: parent
        orientation: Qt.Horizontal
        handleDelegate: Item {
            width: Units.dp(4)

            Image {
                anchors.centerIn: parent
                width: Units.dp(30)
                height: Units.dp(80)
                source: Utils.iconSource(CentralManager.darkTheme ? "resize_handle"
                                                                  : "resize_handle_light", false)
                opacity: CentralManager.showSearchPanel ? 0 : 1

                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }

        Item {
            id: leftSide

            objectName: "leftSide"
            Layout.minimumWidth: Units.dp(540)
            Layout.fillWidth: true
            enabled: CentralManager.canvasEnabled

            Item {
                id: canvasArea

                objectName: "canvasArea"
                anchors.top: parent.top
                anchors.topMargin: screen.actionHeight
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: statusBar.top

                Loader {
                    objectName: "overlapView"
                    active: CentralManager.showOverlapViewForMotifId > 0
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height)
                    height: width
                    source: screen.hosted("Motif/Views/Overlap/MotifOverlapView.qml")
                    onLoaded: item.partialAnswersPanel = Qt.binding(function () {
                        return partialAnswersPanel.item
                    })
                }

                Loader {
                    objectName: "hierarchyView"
                    active: CentralManager.showOverlapViewForMotifId <= 0
                            && CentralManager.showHierarchyViewForMotif > 0
                    anchors.fill: parent
                    source: screen.hosted("Motif/Views/Hierarchy/MotifHierarchyView.qml")
                    onLoaded: {
                        item.canvasScale = Qt.binding(function () { return screen.zoom })
                        item.partialAnswersPanel = Qt.binding(function () {
                            return partialAnswersPanel.item
                        })
                        item.metadataSummaryPanel = Qt.binding(function () {
                            return summaryPanel.item
                        })
                    }
                }

                ScrollView {
                    id: canvasScroll

                    objectName: "canvasScroll"
                    anchors.fill: parent
                    visible: !CentralManager.showingOverlapOrHierarchy
                    // No scrolling while a circle or a text is dragged over the canvas.
                    flickableItem.interactive: screen.interactiveFlickable
                                               && !(canvasMouseArea.item && canvasMouseArea.item.circleDragActive)
                                               && !(canvasDropArea.item && canvasDropArea.item.containsDrag)

                    Item {
                        id: canvas

                        objectName: "canvas"
                        readonly property real scrollBarSize: Units.dp(12)
                        width: CentralManager.showAsTreeView
                               ? canvasArea.width - scrollBarSize
                               : Math.max(canvasArea.width - scrollBarSize,
                                          (content.width + 2 * Units.dp(20)) * screen.zoom)
                        height: CentralManager.showAsTreeView
                                ? canvasArea.height * 2 + Units.dp(20)
                                : Math.max(canvasArea.height - scrollBarSize,
                                           (content.height + 2 * Units.dp(20)) * screen.zoom)

                        // The tree: 20 dp from the top, centred, twice as high as the area. It
                        // builds what the scrolled area shows of it.
                        Loader {
                            id: treeCanvas

                            objectName: "treeCanvas"
                            active: CentralManager.showAsTreeView
                            x: Units.dp(20)
                            y: Units.dp(20)
                            width: canvasArea.width - Units.dp(40) - canvas.scrollBarSize
                            height: canvasArea.height * 2
                            source: screen.hosted("Motif/TreeViewMotif/TreeViewCanvas.qml")
                            onLoaded: item.visibleArea = Qt.binding(function () {
                                return Qt.rect(0, canvasScroll.flickableItem.contentY - treeCanvas.y,
                                               treeCanvas.width, canvasScroll.viewport.height)
                            })
                        }

                        Item {
                            id: content

                            objectName: "circleCanvas"
                            visible: !CentralManager.showAsTreeView
                            width: CentralManager.canvasBaseWidth * screen.canvasBaseScale - Units.dp(40)
                            height: CentralManager.canvasBaseHeight * screen.canvasBaseScale - Units.dp(40)
                            anchors.centerIn: parent
                            scale: screen.zoom

                            // The mouse and drop areas know each other: the drop area skips the
                            // circle that the pointer took, so that a dragged circle is never its
                            // own target. Either may load first; the second links the two.
                            function linkCanvasAreas() {
                                if (!canvasMouseArea.item || !canvasDropArea.item)
                                    return
                                canvasDropArea.item.mouseArea = canvasMouseArea.item
                                canvasMouseArea.item.dropArea = canvasDropArea.item
                            }

                            Loader {
                                id: canvasMouseArea

                                objectName: "canvasMouseArea"
                                anchors.fill: parent
                                source: screen.hosted("Motif/CircleMotif/CircleMotifCanvasMouseArea.qml")
                                onLoaded: {
                                    item.canvasContainer = content
                                    content.linkCanvasAreas()
                                }
                            }
                            Loader {
                                id: canvasDropArea

                                objectName: "canvasDropArea"
                                anchors.fill: parent
                                source: screen.hosted("Motif/CircleMotif/CircleMotifCanvasDropArea.qml")
                                onLoaded: {
                                    item.canvasContainer = content
                                    content.linkCanvasAreas()
                                }
                            }
                            Rectangle {
                                objectName: "circleDragVeil"
                                anchors.fill: parent
                                z: 1.5
                                color: "white"
                                opacity: 0.3
                                visible: canvasMouseArea.item !== null
                                         && canvasMouseArea.item.circleDragActive === true
                            }
                            Loader {
                                id: motifsModel

                                objectName: "motifsModel"
                                source: screen.hosted("Motif/Models/MotifsModel.qml")
                            }
                            Repeater {
                                model: motifsModel.item
                                delegate: Loader {
                                    id: level0Loader

                                    readonly property var autoPosition:
                                        CentralManager.getAutoposition(index, motifsModel.item.count)
                                    readonly property var row: model
                                    asynchronous: true
                                    source: screen.hosted("Motif/CircleMotif/CircleMotifLevel0Delegate.qml")
                                    onLoaded: {
                                        item.width = Qt.binding(function () { return content.width })
                                        item.height = Qt.binding(function () { return content.height })
                                        item.dataSource = level0Loader.row
                                        item.autoposition = Qt.binding(function () {
                                            return level0Loader.autoPosition
                                        })
                                        item.canvasScale = Qt.binding(function () { return screen.zoom })
                                        item.mouseArea = canvasMouseArea.item
                                        item.dropArea = canvasDropArea.item
                                    }
                                }
                            }
                        }
                    }
                }

                IconButton {
                    id: addMotifButton

                    objectName: "addMotifButton"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: Units.dp(10)
                    size: Units.dp(60)
                    visible: CentralManager.showOverlapViewForMotifId <= 0
                    enabled: CentralManager.canMutate
                    opacity: enabled ? 1 : 0.6
                    iconSource: Utils.iconSource("add_motif", pressed)
                    onClicked: {
                        var position = appHelper.calculateNewMotifPosition(650, 475)
                        undoManager.addMotif({ parentMotifId: CentralManager.parentForNew,
                                               x: position.x, y: position.y })
                    }

                    DropArea {
                        anchors.fill: parent
                        keys: ["text"]
                        onDropped: {
                            if (!CentralManager.canMutate)
                                return
                            var motif = instantiator.motif(true)
                            var position = appHelper.calculateNewMotifPosition(700, 525)
                            motif.x = position.x
                            motif.y = position.y
                            var highlight = instantiator.highlight()
                            highlight.start = drag.source.start
                            highlight.length = drag.source.length
                            highlight.questionId = drag.source.questionId
                            highlight.sourceId = drag.source.sourceId
                            highlight.motifId = motif.motifId
                            undoManager.addHighlightToNewMotif(highlight, motif)
                        }
                    }
                }
            }

            StatusBar {
                id: statusBar

                objectName: "statusBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                showSlider: !CentralManager.showAsTreeView && !CentralManager.showingOverlapOrHierarchy
                textRight: screen.codedText(sourcesList.sourcePercentageCoded,
                                            sourcesList.globalPercentageCoded)
            }
        }

        Item {
            id: rightColumn

            objectName: "rightColumn"
            Layout.minimumWidth: Units.dp(300)
            width: Units.dp(420)

            Column {
                id: rightContent

                anchors.fill: parent

                Item {
                    id: tabStrip

                    objectName: "tabStrip"
                    width: parent.width
                    height: screen.tabStripHeight
                    clip: true

                    Behavior on height {
                        enabled: CentralManager.animationsOn
                        NumberAnimation { duration: 200 }
                    }

                    Row {
                        anchors.fill: parent

                        Item {
                            width: CentralManager.showMemosPanel ? CentralManager.memoColumnSize : 0
                            height: parent.height
                        }
                        TabBar {
                            id: tabBar

                            objectName: "tabBar"
                            width: parent.width - (CentralManager.showMemosPanel
                                                   ? CentralManager.memoColumnSize : 0)
                            height: parent.height
                            sourcesIdsModel: sourcesList.currentIds
                            onRemoveSourceRequested: screen.removeSource(sourceId)
                        }
                    }
                }

                Row {
                    objectName: "viewTabs"
                    visible: CentralManager.showHierarchyViewForMotif > 0
                             || CentralManager.showMetadataForMotif
                    height: visible ? Units.dp(30) : 0
                    spacing: Units.dp(2)

                    PanelTab {
                        objectName: "textTab"
                        text: qsTr("Text")
                        tooltip: qsTr("Toggle source view.")
                        checked: !CentralManager.showMetadataForMotif
                        onClicked: CentralManager.showMetadataForMotif = false
                    }
                    PanelTab {
                        objectName: "propertiesTab"
                        text: qsTr("Properties")
                        tooltip: qsTr("Toggle source properties view.")
                        checked: CentralManager.showMetadataForMotif
                        onClicked: CentralManager.showMetadataForMotif = true
                    }
                }

                Rectangle {
                    id: panelBar

                    objectName: "panelBar"
                    readonly property bool selectablePanel: screen.currentPanel === "searchResultsPanel"
                                                            || screen.currentPanel === "partialAnswersPanel"
                    readonly property var panelItem: selectablePanel && panelStack.currentItem.item
                                                     ? panelStack.currentItem.item : null
                    // Every part of the panel is selected.
                    readonly property bool allSelected: panelItem !== null && panelItem.quotes.count > 0
                                                        && panelItem.quotes.itemsWithSelectedText
                                                           >= panelItem.quotes.count
                    width: parent.width
                    height: Units.dp(30)
                    color: ApplicationStyle.bar_background_color

                    // A part's own copy and select requests act on the whole panel.
                    Connections {
                        target: panelBar.panelItem

                        function onCopyFromAllRequested() {
                            screen.copySelectedParts()
                        }
                        function onSelectFromAllRequested() {
                            screen.selectAllParts()
                        }
                    }

                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: Units.dp(4)
                        spacing: Units.dp(6)

                        IconButton {
                            objectName: "memoButton"
                            anchors.verticalCenter: parent.verticalCenter
                            tooltip: qsTr("Toggle Memos Panel")
                            iconSource: Utils.iconSource(CentralManager.showMemosPanel ? "memo-icon-toggled"
                                                                                       : "memo-icon", false)
                            onClicked: CentralManager.showMemosPanel = !CentralManager.showMemosPanel

                            DropArea {
                                anchors.fill: parent
                                keys: ["text"]
                                onDropped: {
                                    var memo = instantiator.memo()
                                    memo.start = drag.source.start
                                    memo.length = drag.source.length
                                    memo.questionId = drag.source.questionId
                                    memo.sourceId = drag.source.sourceId
                                    CentralManager.hasUserSelectedText = false
                                    undoManager.addMemo(memo)
                                }
                            }
                        }
                        IconButton {
                            objectName: "searchButton"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !CentralManager.showingOverlapOrHierarchy
                            tooltip: qsTr("Toggle Search Panel")
                            iconSource: Utils.iconSource(CentralManager.showSearchPanel ? "search_on"
                                                                                        : "search_off", false)
                            onClicked: CentralManager.showSearchPanel = !CentralManager.showSearchPanel
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: CentralManager.topRightText
                            textFormat: Text.PlainText
                            color: ApplicationStyle.default_text_color
                            font.pixelSize: Units.dp(13)
                        }
                        IconButton {
                            objectName: "copyButton"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: panelBar.selectablePanel
                            tooltip: qsTr("Copy Selected Parts")
                            iconSource: Utils.iconSource("copy", false)
                            enabled: panelBar.panelItem !== null && panelBar.panelItem.hasSelectedText
                            onClicked: screen.copySelectedParts()
                        }
                        CheckBox {
                            id: selectAll

                            objectName: "selectAllBox"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: panelBar.selectablePanel
                            enabled: panelBar.panelItem !== null && panelBar.panelItem.quotes.count > 0
                            checked: panelBar.allSelected
                            tooltip: checked ? qsTr("Deselect All") : qsTr("Select All")
                            style: ApplicationStyle.check_box_style
                            onHoveredChanged: CentralManager.onButtonHoverChanged(selectAll)
                            onTooltipChanged: if (hovered) CentralManager.onButtonHoverChanged(selectAll)
                            // The box follows the panel's selection, whatever the click made of it.
                            onClicked: {
                                screen.selectAllParts()
                                checked = Qt.binding(function () { return panelBar.allSelected })
                            }
                        }
                        PanelTab {
                            objectName: "textPanelTab"
                            visible: !panelBar.selectablePanel
                            text: qsTr("Text")
                            checked: !CentralManager.showMetadataPanel && !CentralManager.showEditQuestionsDialog
                            onClicked: {
                                CentralManager.showMetadataPanel = false
                                CentralManager.showEditQuestionsDialog = false
                            }
                        }
                        PanelTab {
                            objectName: "propertiesPanelTab"
                            visible: !panelBar.selectablePanel
                            text: qsTr("Properties")
                            checked: CentralManager.showMetadataPanel
                            onClicked: CentralManager.showMetadataPanel = !CentralManager.showMetadataPanel
                        }
                        PanelTab {
                            objectName: "questionsTab"
                            visible: !panelBar.selectablePanel && !CentralManager.singleQuestionMode
                            text: qsTr("Questions")
                            tooltip: qsTr("Show Questions Editor")
                            enabled: CentralManager.canMutate && !CentralManager.showSearchPanel
                            checked: CentralManager.showEditQuestionsDialog
                            onClicked: CentralManager.showEditQuestionsDialog = !CentralManager.showEditQuestionsDialog
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: parent.height - tabStrip.height - panelBar.height
                    color: ApplicationStyle.source_background_color

                    StackView {
                        id: panelStack

                        objectName: "panelStack"
                        anchors.fill: parent
                        enabled: !tabBar.showFullList
                        initialItem: textPanel
                    }
                }
            }

            SourcesList {
                id: sourcesList

                objectName: "sourcesList"
                anchors.left: parent.left
                anchors.right: parent.right
                y: tabStrip.height
                height: tabBar.showFullList ? Math.min(Units.dp(700), parent.height / 1.3) : 0
                tabBar: tabBar
                onRemoveSourceRequested: screen.removeSource(sourceId)
            }
        }
    }

    // The search panel's holder, hidden to the right of the split unless the panel is open.
    Item {
        id: searchHolder

        objectName: "searchHolder"
        width: Units.dp(300)
        height: rightColumn.height - Units.dp(80)
        y: Units.dp(80)
        clip: true
        x: !CentralManager.showSearchPanel ? screen.width
           : CentralManager.searchPanelMinimized
             ? rightColumn.x - searchPanel.implicitMinimizedWidth
             : rightColumn.x - width

        Behavior on x {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }

        SearchPanel {
            id: searchPanel

            objectName: "searchPanel"
            anchors.fill: parent
        }
    }

    TextDragItem {
        id: textDragItem

        objectName: "textDragItem"
    }

    // The panels of the text column that take the shared drag item and follow the split's
    // resizing.
    component TextPanelLoader: Loader {
        onLoaded: {
            item.dragItem = textDragItem
            item.resizing = Qt.binding(function () { return split.resizing })
        }
    }

    TextPanelLoader {
        id: textPanel

        objectName: "textPanel"
        source: screen.hosted("StructuredQuestion/StructuredQuestionSourcePanel.qml")
    }
    Loader {
        id: metadataPanel

        objectName: "metadataPanel"
        visible: false
        source: screen.hosted("metadata/MetadataPanel.qml")
    }
    TextPanelLoader {
        id: searchResultsPanel

        objectName: "searchResultsPanel"
        visible: false
        source: screen.hosted("searchpanel/SearchResultsPanel.qml")
    }
    TextPanelLoader {
        id: partialAnswersPanel

        objectName: "partialAnswersPanel"
        visible: false
        source: screen.hosted("searchpanel/PartialAnswersPanel.qml")
    }
    Loader {
        id: summaryPanel

        objectName: "summaryPanel"
        visible: false
        source: screen.hosted("metadata/MetadataSummaryPanel.qml")
    }

    // Files dropped on the screen become sources, in free-flow mode with a project open.
    DropArea {
        id: fileDrop

        objectName: "fileDrop"
        anchors.fill: parent
        onEntered: {
            screen.droppedFiles = drag.hasUrls && screen.dropAllowed() ? screen.importableFiles(drag.urls) : []
            drag.accepted = screen.droppedFiles.length > 0
        }
        onExited: screen.droppedFiles = []
        onDropped: {
            var files = screen.droppedFiles
            screen.droppedFiles = []
            if (files.length > 0)
                appHelper.batchImportQuestions(files, "", "", true)
        }
    }

    Rectangle {
        objectName: "dropVeil"
        anchors.fill: parent
        visible: screen.droppedFiles.length > 0
        color: Qt.rgba(0, 0, 0, 0.5)

        Column {
            anchors.centerIn: parent
            spacing: Units.dp(10)

            Text {
                text: qsTr("Drop to Import Sources")
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: Units.dp(24)
                color: "white"
            }
            Repeater {
                model: screen.droppedFiles
                delegate: Text {
                    text: (index + 1) + ". " + decodeURIComponent(String(modelData).replace(/^.*\//, ""))
                    textFormat: Text.PlainText
                    font.pixelSize: Units.dp(16)
                    color: "white"
                }
            }
        }
    }

    QuestionBox {
        id: removeSourceBox

        property int sourceId: -1

        objectName: "removeSourceBox"
        title: qsTr("Remove Source")
        onYes: undoManager.deleteSource(sourceId)
    }

    function codedText(sourceCoded, totalCoded) {
        return qsTr("Source Coded: %1% (%2% total)").arg(sourceCoded).arg(totalCoded)
    }
}
