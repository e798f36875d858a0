import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"
import "qrc:/qml/searchpanel"

// The search panel beside its results panel, as the main screen places them, with the main
// screen's shared drag item and, under the results, the motif canvas at half scale.
Rectangle {
    id: host

    property alias searchPanel: searchPanel
    property alias resultsPanel: resultsPanel
    property alias dragItem: dragItem

    function setCentral(name, value) {
        CentralManager[name] = value
    }
    function central(name) {
        return CentralManager[name]
    }

    // The centre of the top-level circle of the motif in host coordinates, or (-1, -1).
    function circleCentre(motifId) {
        var children = container.children
        for (var i = 0; i < children.length; ++i) {
            var found = _circle(children[i], motifId)
            if (found)
                return found.mapToItem(host, found.width / 2, found.height / 2)
        }
        return Qt.point(-1, -1)
    }
    function _circle(item, motifId) {
        if (item.type === "motif" && item.motifId === motifId && item.level <= 2)
            return item
        if (item.level !== undefined && item.type !== "path")
            return null
        for (var i = 0; i < item.children.length; ++i) {
            var found = _circle(item.children[i], motifId)
            if (found)
                return found
        }
        return null
    }

    width: 1100
    height: 760
    color: ApplicationStyle.canvas_background_color

    Component.onCompleted: {
        CentralManager.canMutate = true
        CentralManager.canvasBaseScale = 0.5
    }

    SearchResultsPanel {
        id: resultsPanel

        x: 0
        width: searchPanel.x
        height: container.y - 10
        dragItem: dragItem
    }

    Item {
        id: container

        x: 10
        y: parent.height - height - 10
        width: CentralManager.canvasBaseWidth * CentralManager.canvasBaseScale
        height: CentralManager.canvasBaseHeight * CentralManager.canvasBaseScale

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
    SearchPanel {
        id: searchPanel

        // Slid out of view but for its footer while minimised, as on the main screen.
        x: CentralManager.searchPanelMinimized ? parent.width - implicitMinimizedWidth
                                               : parent.width - width
        width: 420
        height: parent.height
    }

    TextDragItem {
        id: dragItem
    }
}
