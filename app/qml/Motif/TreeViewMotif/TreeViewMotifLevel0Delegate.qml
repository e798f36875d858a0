import QtQuick 2.15
import Tessaro 1.4
import "../../Components"

// One top-level motif of the tree: its label over the full width and, indented below it, its
// children. It stays listed while one of its children is visible. The label and the list of
// children are built once the entry has been in the visible part of the tree. In a tree the
// entry is at least as high as counted from the labels it shows, built or not, so that the
// columns flow alike before and after and while a built list catches up; built labels that turn
// out higher (a title in a taller font) take their room. The list of children, with its model,
// is made only while the motif has children: most motifs of a large tree have none.
Item {
    id: entry

    property var dataSource
    property Item host: null
    // The entry lies in the visible part of the tree.
    property bool inView: false
    // The label and the children are built; they stay once built.
    property bool built: false
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property bool shown: dataSource !== undefined && dataSource !== null
                                  && (dataSource.visible === true
                                      || tpjFile.anyVisibleChildren(motifId))
    // The label; null until built.
    readonly property Item label: content.item ? content.item.label : null
    // The repeater of the children; null until built and while the motif has none.
    readonly property Repeater childEntries: content.item ? content.item.childEntries : null

    width: Units.dp(220)
    height: host !== null && host.entryHeight !== undefined
            ? Math.max(host.entryHeight(motifId, host.rowsRevision), content.height)
            : content.height
    visible: shown
    onInViewChanged: if (inView) built = true
    Component.onCompleted: if (inView || host === null || host.entryHeight === undefined) built = true

    Loader {
        id: content

        width: entry.width
        active: entry.built
        sourceComponent: Column {
            readonly property alias label: label
            readonly property Repeater childEntries: children.item ? children.item.entries : null

            spacing: Units.dp(2)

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
    }
}
