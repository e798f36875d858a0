import QtQuick 2.15
import "../../Components"

// One child motif on its parent's path, with its grandchildren's path.
Item {
    id: delegate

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

    CircleParentMotif {
        id: circle

        level: 1
        circlePath: childPath
        dataSource: delegate.dataSource
        showNumberOfCodings: delegate.showNumberOfCodings
        expanded: delegate._expanded
        opacity: !delegate._expanded && delegate._someLevel1Current ? 0.1 : 1.0
    }

    CirclePath {
        id: childPath

        level: 0
        parentMotifId: circle.motifId
        expanded: delegate._expanded
        active: delegate._expanded
        anchors.centerIn: circle
        width: circle.width * (expanded ? (count > 7 ? 3 : 2.1) : 1.2)
        height: width
        opacity: expanded ? 1 : 0
        visible: opacity > 0
        delegate: CircleChildMotif {
            id: grandchild

            dataSource: model
            visible: model.visible === true
            showNumberOfCodings: delegate.showNumberOfCodings
            hovered: (delegate.mouseArea !== null && delegate.mouseArea.level2Motif === grandchild)
                     || (delegate.dropArea !== null && delegate.dropArea.level2Motif === grandchild)
            background: delegate.dropArea !== null && delegate.dropArea.containsTextDrag
                        && delegate.dropArea.level2Motif === grandchild ? "grey" : model.color
        }

        Behavior on width {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }
    }

    states: [
        State {
            name: "circleDropActive"
            when: delegate._circleDropActive
            PropertyChanges { target: delegate; z: 1 }
            PropertyChanges { target: circle; background: "grey" }
        },
        State {
            name: "textDragActive"
            when: delegate._textDragActive
            PropertyChanges { target: circle; background: "grey" }
        }
    ]

    Component.onDestruction: childPath.model = null
}
