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

    Timer {
        id: countsNotice

        interval: 0
        onTriggered: CentralManager.notifyHighlightsCountChanged()
    }

    Flow {
        id: flow

        anchors.fill: parent
        // Hidden while the first entries load: one frame shows them all, sooner than a frame
        // per entry would. Later entries (a new motif) appear as they come.
        visible: tree._firstLoadDone || tree.loadedEntries >= motifs.count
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
