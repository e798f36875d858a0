import QtQuick 2.15
import Tessaro 1.4
import "../../Components"

// One top-level motif of the tree: its label over the full width and, indented below it, its
// children. It stays listed while one of its children is visible. The list of children, with its
// model, is made only while the motif has children: most motifs of a large tree have none.
Column {
    id: entry

    property var dataSource
    property Item host: null
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property bool shown: dataSource !== undefined && dataSource !== null
                                  && (dataSource.visible === true
                                      || tpjFile.anyVisibleChildren(motifId))
    readonly property alias label: label
    // The repeater of the children; null while the motif has none.
    readonly property Repeater childEntries: children.item ? children.item.entries : null

    width: Units.dp(220)
    spacing: Units.dp(2)
    visible: shown

    TreeViewMotif {
        id: label

        width: entry.width
        level: 0
        dataSource: entry.dataSource
        host: entry.host
    }

    Loader {
        id: children

        x: Units.dp(15)
        width: entry.width - x
        active: entry.dataSource !== undefined && entry.dataSource !== null
                && entry.dataSource.hasChildren === true
        sourceComponent: Column {
            readonly property alias entries: childList

            spacing: Units.dp(2)

            Repeater {
                id: childList

                model: MotifProxyModel {
                    parentMotifId: entry.motifId
                }
                delegate: TreeViewMotifLevel1Delegate {
                    width: entry.width - Units.dp(15)
                    dataSource: model
                    host: entry.host
                    last: index === childList.count - 1
                }
            }

            Component.onDestruction: childList.model = null
        }
    }
}
