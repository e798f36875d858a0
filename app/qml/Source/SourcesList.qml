import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../Components"
import "../controls/Buttons"
import "../controls/ComboBoxes"

// The list of all sources, sortable and filterable by title. It owns the open tabs (most
// recently chosen first, at most three), keeps them in the project preference
// "SourcesList.CurrentIds" and makes a source current through switchToSource.
Rectangle {
    id: sourcesList

    property var tabBar: null
    property var currentIds: []
    readonly property int maxCurrentTabs: 3
    readonly property string __prefCurrentIds: "SourcesList.CurrentIds"
    readonly property int sourcePercentageCoded: listView.currentItem ? listView.currentItem.percentage : 0
    property alias globalPercentageCoded: proxy.globalPercentageCoded
    readonly property bool showFullList: tabBar ? tabBar.showFullList : false
    property bool __completed: false
    // The text that the title filter applies, 500 ms after the last change of the field.
    property string __filterText: ""

    signal removeSourceRequested(int sourceId)
    signal sourceAboutToChange(int currentSourceId)

    // The ids of a stored preference text: an array of integers; anything else reads as none.
    function __parseIds(text) {
        var parsed
        try {
            parsed = JSON.parse(text)
        } catch (e) {
            return []
        }
        if (!Array.isArray(parsed))
            return []
        return parsed.filter(function (id) {
            return typeof id === "number" && Math.floor(id) === id
        })
    }

    function __idExists(sourceId) {
        return tpjFile.sourceExists(sourceId)
    }

    // The list row that holds the source, searched from the last row; -1 when none.
    function __rowOfSource(sourceId) {
        for (var row = proxy.count - 1; row >= 0; --row) {
            if (proxy.get(row, "sourceId") === sourceId)
                return row
        }
        return -1
    }

    // Appends source ids from the top of the list until there are maxCurrentTabs.
    function __fillFromTop(ids) {
        var added = false
        for (var row = 0; row < proxy.count && ids.length < maxCurrentTabs; ++row) {
            var id = proxy.get(row, "sourceId")
            if (id > 0 && ids.indexOf(id) < 0) {
                ids.push(id)
                added = true
            }
        }
        return added
    }

    function saveCurrentIds() {
        if (CentralManager.canMutate)
            tpjFile.savePreference(__prefCurrentIds, JSON.stringify(currentIds))
    }

    function trimCurrentIdsIfNeeded() {
        if (currentIds.length <= maxCurrentTabs)
            return false
        currentIds = currentIds.slice(0, maxCurrentTabs)
        return true
    }

    function switchToSource(sourceId, oldSourceId) {
        if (CentralManager.currentSourceId === sourceId)
            return
        sourceAboutToChange(oldSourceId)
        var ids = currentIds.slice()
        var changed = false
        if (ids.indexOf(sourceId) < 0) {
            ids.unshift(sourceId)
            if (ids.length > maxCurrentTabs)
                ids.pop()
            changed = true
        }
        if (ids.length > maxCurrentTabs) {
            ids = ids.slice(0, maxCurrentTabs)
            changed = true
        }
        if (changed) {
            currentIds = ids
            saveCurrentIds()
        }
        listView.currentIndex = __rowOfSource(sourceId)
        if (tabBar)
            tabBar.selectTabWithId(sourceId)
        CentralManager.currentSourceId = sourceId
    }

    function restoreSavedCurrentIds() {
        if (!__completed)
            return
        var stored = tpjFile.getPreference(__prefCurrentIds, JSON.stringify(currentIds))
        var ids = __parseIds(String(stored)).filter(__idExists)
        var changed = false
        if (ids.length < proxy.count && ids.length < maxCurrentTabs)
            changed = __fillFromTop(ids)
        if (ids.length > maxCurrentTabs) {
            ids = ids.slice(0, maxCurrentTabs)
            changed = true
        }
        currentIds = ids
        var tabId = tabBar ? tabBar.currentTabId : -1
        var shown = (ids.length === 0 || ids.indexOf(tabId) >= 0) ? tabId : ids[0]
        switchToSource(shown, CentralManager.currentSourceId)
        if (changed)
            saveCurrentIds()
    }

    function updateView() {
        if (!__completed)
            return
        restoreSavedCurrentIds()
        var remembered = tabBar ? tabBar.currentTabId : -1
        var ids = currentIds.slice()
        var changed = false
        for (var i = ids.length - 1; i >= 0; --i) {
            if (!__idExists(ids[i])) {
                ids.splice(i, 1)
                changed = true
            }
        }
        if (__fillFromTop(ids))
            changed = true
        if (ids.length > maxCurrentTabs) {
            ids = ids.slice(0, maxCurrentTabs)
            changed = true
        }
        if (changed) {
            currentIds = ids
            saveCurrentIds()
        }
        if (ids.length > 0 && (!tabBar || tabBar.currentTab < 0 || ids.indexOf(remembered) < 0)) {
            if (tabBar)
                tabBar.selectTab(0)
        } else if (ids.length === 0) {
            CentralManager.currentSourceId = -1
        } else if (tabBar) {
            tabBar.selectTabWithId(CentralManager.currentSourceId)
        }
    }

    function updateFullListStatus() {
        if (!listView.activeFocus && !filterField.activeFocus && tabBar)
            tabBar.showFullList = false
    }

    function __onSourceSaved(sourceId) {
        var maxId = idManager.maxSourceId()
        if (sourceId !== maxId && currentIds.length >= maxCurrentTabs)
            return
        if (currentIds.indexOf(sourceId) < 0) {
            var ids = currentIds.slice()
            ids.unshift(sourceId)
            currentIds = ids
            trimCurrentIdsIfNeeded()
            saveCurrentIds()
            if (tabBar)
                tabBar.selectTabWithId(CentralManager.currentSourceId)
        }
        if (sourceId === maxId)
            switchToSource(sourceId, CentralManager.currentSourceId)
    }

    color: ApplicationStyle.source_background_color
    clip: true

    SourceProxyModel {
        id: proxy
        filterCaseSensitivity: Qt.CaseInsensitive
        onCountChanged: {
            if (sourcesList.currentIds.length === 0
                    || !sourcesList.currentIds.every(sourcesList.__idExists))
                sourcesList.updateView()
        }
    }

    on__FilterTextChanged: proxy.setFilterFixedString(__filterText)

    Timer {
        id: filterTimer
        interval: 500
        repeat: false
        onTriggered: sourcesList.__filterText = filterField.text
    }

    ListModel {
        id: sortModes
    }

    Component.onCompleted: {
        var modes = proxy.getSortModes()
        for (var i = 0; i < modes.length; ++i)
            sortModes.append({ "key": modes[i].key, "value": modes[i].value })
    }

    Connections {
        target: tpjFile
        function onSourceDeleted(deletedId) {
            if (sourcesList.currentIds.indexOf(deletedId) >= 0)
                sourcesList.updateView()
        }
        function onFileClosed() {
            sourcesList.currentIds = []
        }
    }

    Connections {
        target: CentralManager
        function onNotifyNewSourceAdded(sourceId) {
            sourcesList.__onSourceSaved(sourceId)
        }
    }

    Connections {
        target: sourcesList.tabBar
        function onTabChangeRequested(tabId, oldTabId) {
            sourcesList.switchToSource(tabId, oldTabId)
        }
        function onShowFullListChanged() {
            if (sourcesList.tabBar.showFullList)
                listView.forceActiveFocus()
        }
    }

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Units.dp(10)
        spacing: Units.dp(8)

        Text {
            text: qsTr("All Sources")
            color: ApplicationStyle.default_text_color
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            font.bold: true
        }

        Row {
            spacing: Units.dp(8)

            Text {
                width: Units.dp(50)
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Order:")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }
            ArrowComboBox {
                id: sortBox
                objectName: "sortModes"
                width: header.width - Units.dp(58)
                model: sortModes
                textRole: "value"
                tooltip: qsTr("Change sort order of the sources.")
                onActivated: proxy.sortMode = sortModes.get(index).key
            }
        }

        Row {
            spacing: Units.dp(8)

            Text {
                width: Units.dp(50)
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Filter:")
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }
            TextField {
                id: filterField
                objectName: "sourceFilter"
                width: header.width - Units.dp(58)
                placeholderText: qsTr("Filter sources by title...")
                onTextChanged: filterTimer.restart()
                onActiveFocusChanged: sourcesList.updateFullListStatus()
            }
        }
    }

    Text {
        objectName: "noSources"
        anchors.centerIn: listView
        visible: proxy.count === 0
        text: qsTr("No Sources to Display")
        color: ApplicationStyle.default_text_color
        font.pixelSize: ApplicationStyle.label_font_size
    }

    ListView {
        id: listView
        objectName: "sourcesListView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: Units.dp(10)
        clip: true
        model: proxy
        currentIndex: -1
        highlightFollowsCurrentItem: true
        highlight: Rectangle { color: ApplicationStyle.listview_highlight_color }
        onActiveFocusChanged: sourcesList.updateFullListStatus()

        delegate: Item {
            id: row

            readonly property int rowSourceId: model.sourceId
            readonly property int percentage: model.sourcePercentageCoded

            objectName: "sourceRow" + model.sourceId
            width: listView.width
            height: Units.dp(52)

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    listView.currentIndex = index
                    sourcesList.switchToSource(row.rowSourceId, CentralManager.currentSourceId)
                }
            }

            Image {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(32)
                height: Units.dp(32)
                sourceSize: Qt.size(width, height)
                source: "qrc:///qml/images/%1.png".arg(model.icon ? model.icon : "md_generic")
            }

            Column {
                anchors.left: icon.right
                anchors.right: percentText.left
                anchors.leftMargin: Units.dp(10)
                anchors.rightMargin: Units.dp(6)
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    objectName: "rowTitle"
                    width: parent.width
                    text: model.title
                    textFormat: Text.PlainText
                    font.bold: true
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: ApplicationStyle.default_text_color
                    font.pixelSize: ApplicationStyle.label_font_size
                }
                Text {
                    width: parent.width
                    text: qsTr("By: %1 on %2").arg(model.author ? model.author : qsTr("(Unknown)"))
                          .arg(model.timestamp ? model.timestamp.toLocaleString(Qt.locale(), "dd.MM.yyyy HH:mm") : "")
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: ApplicationStyle.default_text_color
                    font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                }
            }

            Text {
                id: percentText
                objectName: "rowPercentage"
                anchors.right: deleteButton.left
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                text: sourcesList.showFullList ? row.percentage + "%" : ""
                color: ApplicationStyle.default_text_color
                font.pixelSize: ApplicationStyle.label_font_size
            }

            IconButton {
                id: deleteButton
                objectName: "deleteSource" + row.rowSourceId
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(10)
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:///qml/images/delete.png"
                text: qsTr("Delete this source.")
                enabled: CentralManager.canMutate
                onClicked: sourcesList.removeSourceRequested(row.rowSourceId)
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Units.dp(1)
                color: "#D7D6D6"
                visible: index < listView.count - 1
            }
        }
    }
}
