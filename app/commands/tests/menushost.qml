import QtQuick 2.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"
import "qrc:/qml/Motif/TreeViewMotif"
import "qrc:/qml/controls/Window"

// The tool bar over the motif canvas (at base scale 1) and, beside it, the motif tree.
Rectangle {
    id: host

    property alias tree: tree
    property alias canvasMouse: canvasMouse

    // The circle of a top-level motif.
    function circle(motifId, parent) {
        var children = (parent || container).children
        for (var i = 0; i < children.length; ++i) {
            var item = children[i]
            if (item.type === "motif" && item.motifId === motifId && item.level <= 2)
                return item
            if (item.level === undefined || item.type === "path") {
                var found = circle(motifId, item)
                if (found)
                    return found
            }
        }
        return null
    }

    // The centre of the motif's circle in host coordinates, or (-1, -1) while it is not shown.
    function circleCentre(motifId) {
        var item = circle(motifId)
        return item ? item.mapToItem(host, item.width / 2, item.height / 2) : Qt.point(-1, -1)
    }

    width: 1320
    height: 660
    color: ApplicationStyle.canvas_background_color

    Component.onCompleted: {
        CentralManager.canMutate = true
        CentralManager.canvasBaseScale = 1
    }

    ActionBar {
        id: bar

        width: parent.width
    }

    Item {
        id: container

        x: 20
        y: bar.height + 20
        width: CentralManager.canvasBaseWidth
        height: CentralManager.canvasBaseHeight

        CircleMotifCanvasMouseArea {
            id: canvasMouse

            anchors.fill: parent
            dropArea: canvasDrop
        }
        CircleMotifCanvasDropArea {
            id: canvasDrop

            anchors.fill: parent
            mouseArea: canvasMouse
        }
        Repeater {
            model: MotifsModel {
                id: motifs
            }
            delegate: CircleMotifLevel0Delegate {
                width: container.width
                height: container.height
                dataSource: model
                autoposition: CentralManager.getAutoposition(index, motifs.count)
                mouseArea: canvasMouse
                dropArea: canvasDrop
            }
        }
    }

    TreeViewCanvas {
        id: tree

        x: container.x + container.width + 20
        y: container.y
        width: parent.width - x - 20
        height: parent.height - y - 20
    }
}
