import QtQuick 2.15
import Tessaro 1.4
import "../../Components"

// One child motif of the tree: its label with tree lines and, indented below it, its children
// (the grandchildren of the top-level motif), each a label with tree lines. The list of
// grandchildren, with its model, is made only while the motif has children.
Item {
    id: entry

    property var dataSource
    property Item host: null
    // The last entry of its list: its vertical line ends at its label's middle.
    property bool last: false
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property bool shown: dataSource !== undefined && dataSource !== null
                                  && (dataSource.visible === true
                                      || tpjFile.anyVisibleChildren(motifId))
    readonly property alias label: label
    // The repeater of the grandchildren; null while the motif has none.
    readonly property Repeater childEntries: grandchildren.item ? grandchildren.item.entries : null

    height: column.height
    visible: shown

    TreeLines {
        entryHeight: entry.height
        labelHeight: label.height
        last: entry.last
    }

    Column {
        id: column

        width: entry.width
        spacing: Units.dp(2)

        TreeViewMotif {
            id: label

            width: entry.width
            level: 1
            dataSource: entry.dataSource
            host: entry.host
        }

        Loader {
            id: grandchildren

            x: Units.dp(15)
            width: entry.width - x
            active: entry.dataSource !== undefined && entry.dataSource !== null
                    && entry.dataSource.hasChildren === true
            sourceComponent: Column {
                readonly property alias entries: grandchildList

                spacing: Units.dp(2)

                Repeater {
                    id: grandchildList

                    model: MotifProxyModel {
                        parentMotifId: entry.motifId
                    }
                    delegate: Item {
                        width: entry.width - Units.dp(15)
                        height: grandchild.height
                        visible: model.visible === true

                        TreeLines {
                            entryHeight: grandchild.height
                            labelHeight: grandchild.height
                            last: index === grandchildList.count - 1
                        }
                        TreeViewMotif {
                            id: grandchild

                            width: parent.width
                            level: 2
                            dataSource: model
                            host: entry.host
                        }
                    }
                }

                Component.onDestruction: grandchildList.model = null
            }
        }
    }

    // The lines that join an entry to its parent: a vertical one 15 dp left of the label, from
    // the entry's top (reaching up over the gap above it) to its bottom, or to the label's middle
    // for the last entry, and a horizontal one to the label at its middle.
    component TreeLines: Rectangle {
        property real entryHeight: 0
        property real labelHeight: 0
        property bool last: false

        x: -Units.dp(15)
        y: -Units.dp(2)
        width: Units.dp(1)
        height: (last ? labelHeight / 2 : entryHeight) + Units.dp(2)
        color: "white"
        opacity: 0.5

        Rectangle {
            y: parent.labelHeight / 2 + Units.dp(2)
            width: Units.dp(15)
            height: Units.dp(1)
            color: "white"
        }
    }
}
