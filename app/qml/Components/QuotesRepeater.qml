import QtQuick 2.15

// Passage items made asynchronously from sourceComponent, one per row of the model, with a
// selection over all of them. Each item gets its row as modelData.
Repeater {
    id: repeater

    property Component sourceComponent: null
    property int componentWidth: -1
    property int completedComponents: 0
    readonly property bool allComponentsLoaded: completedComponents >= count
    property int itemsWithSelectedText: 0
    readonly property bool hasSelectedText: itemsWithSelectedText > 0

    signal copyFromAllRequested()
    signal selectFromAllRequested()

    function selectAll() {
        for (var i = count - 1; i >= 0; --i) {
            var loader = itemAt(i)
            if (loader)
                loader.select()
        }
    }

    function deselectAll() {
        if (!hasSelectedText)
            return
        for (var i = count - 1; i >= 0; --i) {
            var loader = itemAt(i)
            if (loader)
                loader.deselect()
        }
    }

    // The selected text of every item in item order, each followed by separator or, without
    // one, by the item's source title between dashes.
    function getSelectedText(separator) {
        var text = ""
        for (var i = count - 1; i >= 0; --i) {
            var loader = itemAt(i)
            if (!loader || !loader.hasSelectedText)
                continue
            var row = loader.rowData
            var sourceId = row && row.sourceId !== undefined ? row.sourceId : loader.item.sourceId
            var tail = separator !== undefined
                    ? separator
                    : "\n\n-- " + tpjFile.sourceTitle(sourceId) + " --\n\n\n"
            text = loader.selectedText + tail + text
        }
        return text
    }

    onAllComponentsLoadedChanged: itemsWithSelectedText = 0

    delegate: Loader {
        id: loader

        property var rowData: modelData
        property bool completed: false
        readonly property bool hasSelectedText: item !== null && item.hasSelectedText === true
        readonly property string selectedText: hasSelectedText ? item.selectedText : ""

        function select() {
            if (item)
                item.selectItem()
        }

        function deselect() {
            if (item)
                item.deselectItem()
        }

        width: repeater.componentWidth > -1 ? repeater.componentWidth
                                            : (repeater.parent ? repeater.parent.width : 0)
        asynchronous: true
        sourceComponent: repeater.sourceComponent

        onLoaded: {
            item.modelData = Qt.binding(function () { return loader.rowData })
            completed = true
            repeater.completedComponents += 1
        }
        onHasSelectedTextChanged: repeater.itemsWithSelectedText += hasSelectedText ? 1 : -1
        Component.onDestruction: {
            if (completed)
                repeater.completedComponents -= 1
        }

        Connections {
            target: loader.item
            ignoreUnknownSignals: true

            function onCopyFromAllRequested() {
                repeater.copyFromAllRequested()
            }
            function onSelectFromAllRequested() {
                repeater.selectFromAllRequested()
            }
        }
    }
}
