import QtQuick 2.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"
import "qrc:/qml/StructuredQuestion"

// The question panel beside the motif canvas (at base scale 1), as the main screen holds them,
// with the main screen's shared drag item; under the canvas an excerpt block that shows a window
// of an answer, as the search results do.
Rectangle {
    id: host

    property alias panel: panel
    property alias excerpt: excerpt
    property alias dragItem: dragItem
    property alias quotes: quotes
    property int panelHeight: height
    property int panelWidth: width - container.x - container.width - 10

    function setCentral(name, value) {
        CentralManager[name] = value
    }
    function central(name) {
        return CentralManager[name]
    }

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

    width: 1260
    height: 760
    color: ApplicationStyle.canvas_background_color

    Component.onCompleted: {
        CentralManager.canMutate = true
        CentralManager.canvasBaseScale = 1
    }

    Item {
        id: container

        x: 10
        y: 10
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

    Rectangle {
        x: 0
        y: container.y + container.height + 10
        width: container.x + container.width
        height: host.height - y
        color: ApplicationStyle.source_background_color

        StructuredQuestionItem {
            id: excerpt

            objectName: "excerptBlock"
            width: parent.width
            showQuestion: false
            inQuery: true
            dragItem: dragItem
        }
    }

    Rectangle {
        x: container.x + container.width + 10
        width: host.panelWidth
        height: host.panelHeight
        color: ApplicationStyle.source_background_color

        StructuredQuestionSourcePanel {
            id: panel

            objectName: "panel"
            anchors.fill: parent
            dragItem: dragItem
        }
    }

    TextDragItem {
        id: dragItem
    }

    // Three quotes of plain text, hidden under the canvas, for the selection over all of them.
    Column {
        x: 0
        y: host.height - 1
        width: 300
        visible: false

        QuotesRepeater {
            id: quotes

            model: ["first quote", "second quote", "third quote"]
            sourceComponent: TextEdit {
                property var modelData
                readonly property int sourceId: 1
                readonly property bool hasSelectedText: selectedText !== ""

                function selectItem() {
                    selectAll()
                }
                function deselectItem() {
                    deselect()
                }

                text: modelData !== undefined ? modelData : ""
            }
        }
    }
}
