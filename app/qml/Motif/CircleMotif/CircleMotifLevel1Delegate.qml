import QtQuick 2.15
import "../../Components"

// One child motif on its parent's path, with its grandchildren's path.
Item {
    id: slot

    property var dataSource: model
    property var mouseArea: null
    property var dropArea: null
    property bool showNumberOfCodings: CentralManager.showNumberOfCodingsInMotifs
    readonly property int motifId: circle.motifId
    readonly property bool _textDragActive: dropArea !== null && dropArea.containsTextDrag
                                            && dropArea.level1Motif === circle
                                            && dropArea.level2Motif === null
    readonly property bool _circleDropActive: dropArea !== null && dropArea.containsCircleDrag
                                              && dropArea.level1Motif === circle
                                              && dropArea.level2Motif === null
                                              && tpjFile.canReparent(dropArea.draggedMotifId,
                                                                     circle.motifId)
    readonly property bool _expanded: (mouseArea !== null && mouseArea.level1Motif === circle)
                                      || (dropArea !== null && dropArea.level1Motif === circle)
    readonly property bool _someLevel1Current: (mouseArea !== null && mouseArea.level1Motif !== null)
                                               || (dropArea !== null
                                                   && dropArea.level1Motif !== null)

    visible: model.visible === true || tpjFile.anyVisibleChildren(circle.motifId)
    width: circle.width
    height: circle.height
    // The state names what the bindings show: "circleDropActive" raises the child and greys it,
    // "textDragActive" greys it.
    state: _circleDropActive ? "circleDropActive" : _textDragActive ? "textDragActive" : ""
    z: _circleDropActive ? 1 : 0

    // The grandchildren's path is made when this child first expands: most never do.
    function _makePath() {
        if (circle.circlePath !== null || !_expanded)
            return
        var path = pathComponent.createObject(slot)
        path.expanded = Qt.binding(function () { return slot._expanded })
        circle.circlePath = path
    }

    on_ExpandedChanged: _makePath()

    CircleParentMotif {
        id: circle

        level: 1
        scaleBySize: true
        dataSource: slot.dataSource
        showNumberOfCodings: slot.showNumberOfCodings
        expanded: slot._expanded
        opacity: !slot._expanded && slot._someLevel1Current ? 0.1 : 1.0
        background: slot._circleDropActive || slot._textDragActive ? "grey" : motifColor
    }

    Component {
        id: pathComponent

        // Made unexpanded, so that its size grows as it always does when it expands.
        CirclePath {
            id: childPath

            level: 0
            parentMotifId: circle.motifId
            active: slot._expanded
            anchors.centerIn: circle
            width: 2 * circle.scaledR * (expanded ? (count > 7 ? 3 : 2.1) : 1.2)
            height: width
            opacity: expanded ? 1 : 0
            visible: opacity > 0
            delegate: CircleChildMotif {
                id: grandchild

                scaleBySize: true
                dataSource: model
                visible: model.visible === true
                showNumberOfCodings: slot.showNumberOfCodings
                hovered: (slot.mouseArea !== null
                          && slot.mouseArea.level2Motif === grandchild)
                         || (slot.dropArea !== null
                             && slot.dropArea.level2Motif === grandchild)
                background: slot.dropArea !== null && slot.dropArea.containsTextDrag
                            && slot.dropArea.level2Motif === grandchild ? "grey" : motifColor
            }

            Behavior on width {
                enabled: CentralManager.animationsOn
                NumberAnimation { duration: 200 }
            }
        }
    }

    Component.onDestruction: {
        if (circle.circlePath !== null)
            circle.circlePath.model = null
    }
}
