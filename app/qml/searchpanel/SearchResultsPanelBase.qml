import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../Components"

// A scrolled list of passage items, shown gradually: the first 20 at once, then up to 100 more
// whenever the items made so far have been built.
Item {
    id: panel

    readonly property alias scroll: scroll
    property int highlightsColumnWidth: CentralManager.highlightsColumnWidth
    property var dragItem: null
    property alias model: resultsModel
    property bool resizing: false
    property Component delegate: null
    property alias nothingToDisplayText: nothingToDisplay.text
    readonly property bool hasSelectedText: quotes.hasSelectedText
    readonly property bool hasAllComponentsReady: quotes.count > 0 && quotes.allComponentsLoaded
    readonly property alias quotes: quotes
    readonly property alias fetchModel: fetchModel
    property bool searching: false

    signal copyFromAllRequested()
    signal selectFromAllRequested()

    function getSelectedText(separator) {
        return quotes.getSelectedText(separator)
    }
    function selectAll() {
        quotes.selectAll()
    }
    function deselectAll() {
        quotes.deselectAll()
    }
    function hasAllSelected() {
        for (var i = 0; i < quotes.count; ++i) {
            var loader = quotes.itemAt(i)
            if (!loader || !loader.item || !loader.item.hasSelectedText)
                return false
        }
        return quotes.count > 0
    }

    VariantListModel {
        id: resultsModel

        simplifiedItemManagement: true
    }

    FetchMoreListModel {
        id: fetchModel

        sourceModel: resultsModel
    }

    Timer {
        id: fetchTimer

        interval: 100
        onTriggered: fetchModel.fetchMore()
    }

    Connections {
        target: appHelper

        function onSearchStarted() {
            panel.searching = true
        }
        function onSearchFinished() {
            panel.searching = false
        }
    }

    // The memo and coding columns of the items, continued behind the list as wide as the items
    // draw them.
    Rectangle {
        objectName: "memoColumnBar"
        x: 0
        width: Units.dp(25) + (CentralManager.showMemosPanel && !CentralManager.showQueryScreen
                               ? CentralManager.memoColumnSize : 0)
        height: parent.height
        color: ApplicationStyle.memo_background_color
        opacity: 0.3
    }
    Rectangle {
        objectName: "codingColumnBar"
        x: Units.dp(25) + (CentralManager.showMemosPanel && !CentralManager.showQueryScreen
                           ? CentralManager.memoColumnSize : 0)
        width: CentralManager.highlightsColumnWidth
        height: parent.height
        color: ApplicationStyle.highlights_bar_color
    }

    Flickable {
        id: scroll

        objectName: "resultsScroll"
        anchors.fill: parent
        anchors.bottomMargin: 4
        clip: true
        visible: !panel.searching
        contentHeight: column.height
        focus: true

        function scrollPage(direction) {
            var limit = Math.max(0, contentHeight - height)
            contentY = Math.min(limit, Math.max(0, contentY + direction * height))
        }

        Keys.onUpPressed: flick(0, 500)
        Keys.onDownPressed: flick(0, -500)
        Keys.onPressed: {
            if (event.key === Qt.Key_PageUp) {
                scrollPage(-1)
                event.accepted = true
            } else if (event.key === Qt.Key_PageDown) {
                scrollPage(1)
                event.accepted = true
            }
        }

        Column {
            id: column

            width: scroll.width
            spacing: Units.dp(12)

            QuotesRepeater {
                id: quotes

                objectName: "quotes"
                model: fetchModel
                sourceComponent: panel.delegate

                onCompletedComponentsChanged: {
                    if (completedComponents === count && fetchModel.canFetchMore())
                        fetchTimer.restart()
                }
                onCountChanged: {
                    if (completedComponents === count && fetchModel.canFetchMore())
                        fetchTimer.restart()
                }
                onCopyFromAllRequested: panel.copyFromAllRequested()
                onSelectFromAllRequested: panel.selectFromAllRequested()
            }
        }
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        running: panel.searching
        visible: running
    }

    Text {
        id: nothingToDisplay

        objectName: "nothingToDisplay"
        anchors.centerIn: parent
        visible: quotes.count === 0 && !panel.searching
        text: qsTr("No Results to Display")
        textFormat: Text.PlainText
        color: ApplicationStyle.default_text_color
        font.pixelSize: Units.dp(16)
    }

    ProgressBar {
        objectName: "progressBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 4
        visible: resultsModel.count > 0 && quotes.completedComponents < resultsModel.count
        indeterminate: quotes.completedComponents > resultsModel.count
        minimumValue: 0
        maximumValue: Math.max(1, resultsModel.count)
        value: quotes.completedComponents
    }
}
