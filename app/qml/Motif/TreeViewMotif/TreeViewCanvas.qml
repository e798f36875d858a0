import QtQuick 2.15
import "../../Components"
import "../Models"

// The motif tree: the top-level motifs of the canvas, each with its children and grandchildren,
// flowing from top to bottom in columns as high as this item. Entries load asynchronously.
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
    property bool _firstLoadDone: false

    // Labels whose counts changed call this; the notice goes out once, after the burst.
    function countsChanged() {
        if (!countsNotice.running)
            countsNotice.start()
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
                property bool counted: false

                asynchronous: true
                visible: item !== null && item.shown
                sourceComponent: TreeViewMotifLevel0Delegate {
                    dataSource: model
                    host: tree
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
}
