import QtQuick 2.15
import QtQuick.Window 2.15
import "../../Components"
import "../Models"

// The motif tree: the top-level motifs of the canvas, each with its children and grandchildren,
// flowing from top to bottom in columns as high as this item. Entries load asynchronously. An
// entry builds its labels and its list of children once it lies in the visible part of the tree;
// until then it takes the room that they will take, so the columns flow as if all were built.
Item {
    id: tree

    readonly property alias model: motifs
    readonly property alias entries: level0
    // How many top-level entries have loaded.
    property int loadedEntries: 0
    // Counts CentralManager's notifyMotifUpdated and notifyHighlightsCountChanged: each makes
    // every label recount. One connection here in place of one per label.
    property int countsRevision: 0
    // Set once a drag has come over the tree: labels make their drop areas then.
    property bool dropAreasWanted: false
    // The part of the tree that can be seen, in the tree's own coordinates: a host that scrolls
    // the tree binds it to the part in view. Without one it is the part inside the window, as
    // the tree lies in it when its size or its place in its parent changes. Columns beyond the
    // tree's right edge are never shown, whatever this says.
    property rect visibleArea: _windowPart(x, y, width, Window.height)
    // The height of one label, measured on a hidden label.
    readonly property real labelHeight: sizer.height
    // Counts the changes of the motifs: entries take their room anew.
    readonly property int rowsRevision: motifs.motifsRevision
    property bool _firstLoadDone: false

    // Labels whose counts changed call this; the notice goes out once, after the burst.
    function countsChanged() {
        if (!countsNotice.running)
            countsNotice.start()
    }

    // The height of the entry of a top-level motif, from the labels it shows. The revision is
    // read only so that a binding on this follows the changes of the motifs.
    function entryHeight(motifId, revision) {
        var rows = motifs.treeRows(motifId)
        return rows * labelHeight + (rows - 1) * Units.dp(2)
    }

    // The part of the tree inside its window; all of it outside a window.
    function _windowPart(x, y, width, windowHeight) {
        if (!(windowHeight > 0))
            return Qt.rect(0, 0, width, height)
        return Qt.rect(0, -mapToItem(null, 0, 0).y, width, windowHeight)
    }

    // Whether an entry at that place of the flow lies in the visible part of the tree.
    function inView(entry) {
        return entry.x < width && entry.y < visibleArea.y + visibleArea.height
                && entry.y + entry.height > visibleArea.y
    }

    objectName: "treeView"
    onLoadedEntriesChanged: {
        if (loadedEntries >= motifs.count)
            _firstLoadDone = true
    }

    Connections {
        target: CentralManager

        function onNotifyMotifUpdated() {
            tree.countsRevision += 1
        }
        function onNotifyHighlightsCountChanged() {
            tree.countsRevision += 1
        }
    }

    Timer {
        id: countsNotice

        interval: 0
        onTriggered: CentralManager.notifyHighlightsCountChanged()
    }

    // Tells the labels to make their drop areas when the first drag comes over the tree, and
    // leaves the drag to them: they take it from its next move on.
    DropArea {
        anchors.fill: parent
        enabled: !tree.dropAreasWanted
        keys: ["motif", "text"]
        onEntered: {
            tree.dropAreasWanted = true
            drag.accepted = false
        }
    }

    Flow {
        id: flow

        // Out of the window while the first entries load: nothing is drawn, laid out or synced
        // for them until one frame shows them all. Later entries (a new motif) appear as they
        // come.
        parent: tree._firstLoadDone || tree.loadedEntries >= motifs.count ? tree : null
        width: tree.width
        height: tree.height
        flow: Flow.TopToBottom
        spacing: Units.dp(2)
        // The entries shown now have their places, from the end of any move on.
        onPositioningComplete: {
            if (parent === null)
                return
            for (var i = 0; i < level0.count; ++i) {
                var entry = level0.itemAt(i)
                if (entry !== null && entry.visible)
                    entry.placed = true
            }
        }

        move: Transition {
            enabled: CentralManager.animationsOn

            NumberAnimation {
                properties: "x,y"
                duration: 50
            }
        }

        Repeater {
            id: level0

            model: MotifsModel {
                id: motifs
            }
            delegate: Loader {
                id: entryLoader

                property bool counted: false
                // The flow has placed the entry: until then it waits at the flow's corner.
                property bool placed: false

                asynchronous: true
                visible: item !== null && item.shown
                sourceComponent: TreeViewMotifLevel0Delegate {
                    dataSource: model
                    host: tree
                    inView: entryLoader.placed && entryLoader.visible && tree.inView(entryLoader)
                }
                onLoaded: {
                    counted = true
                    tree.loadedEntries += 1
                }
                Component.onDestruction: {
                    if (counted)
                        tree.loadedEntries -= 1
                }
            }
        }
    }

    // Measures a label once; never shown.
    TreeViewMotif {
        id: sizer

        visible: false
        host: tree
    }
}
