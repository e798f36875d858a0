import QtQuick 2.15
import QtQml 2.15
import "../../Components"

// One top-level motif on the canvas, with its children's path.
Item {
    id: delegate

    property var dataSource
    property real canvasScale: 1.0
    property var autoposition: ({ x: 0, y: 0 })
    property bool forceAutoPosition: false
    property var mouseArea: null
    property var dropArea: null
    property bool showNumberOfCodings: CentralManager.showNumberOfCodingsInMotifs
    readonly property alias circle: circle
    readonly property int motifId: circle.motifId
    readonly property bool _auto: CentralManager.autoArrangeMotifs || forceAutoPosition
    readonly property real _canvasX: _auto ? autoposition.x : circle.canvasX
    readonly property real _canvasY: _auto ? autoposition.y : circle.canvasY
    readonly property bool _dragging: mouseArea !== null && mouseArea.dragTarget === circle
    readonly property bool _pathExpanded: (mouseArea !== null && mouseArea.level0Motif === circle)
                                          || (dropArea !== null
                                              && dropArea.level0Motif === circle)
    readonly property bool _childExpanded: (mouseArea !== null && mouseArea.level1Motif !== null
                                            && mouseArea.level0Motif === circle)
                                           || (dropArea !== null && dropArea.level1Motif !== null
                                               && dropArea.level0Motif === circle)

    visible: dataSource !== undefined && dataSource !== null
             && (dataSource.visible === true || tpjFile.anyVisibleChildren(circle.motifId))

    CircleParentMotif {
        id: circle

        level: 0
        circlePath: childPath
        dataSource: delegate.dataSource
        canvasScale: delegate.canvasScale
        canvasXAuto: delegate.autoposition.x
        canvasYAuto: delegate.autoposition.y
        forceAutoPosition: delegate.forceAutoPosition
        showNumberOfCodings: delegate.showNumberOfCodings
        expanded: delegate._pathExpanded
        isDragging: delegate._dragging
        opacity: delegate._childExpanded && !delegate._dragging ? 0.1 : 1.0

        Binding on x {
            when: !circle.isDragging
            value: delegate._canvasX * CentralManager.canvasBaseScale - circle.width / 2
            restoreMode: Binding.RestoreNone
        }
        Binding on y {
            when: !circle.isDragging
            value: delegate._canvasY * CentralManager.canvasBaseScale - circle.height / 2
            restoreMode: Binding.RestoreNone
        }
    }

    CirclePath {
        id: childPath

        parentMotifId: circle.motifId
        expanded: delegate._pathExpanded
        anchors.centerIn: circle
        width: circle.width * (expanded ? (count > 7 ? 3 : 2.1) : 1.2)
        height: width
        delegate: CircleMotifLevel1Delegate {
            mouseArea: delegate.mouseArea
            dropArea: delegate.dropArea
            showNumberOfCodings: delegate.showNumberOfCodings
        }

        Behavior on width {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }
    }

    states: [
        State {
            name: "dragging"
            when: delegate._dragging
            PropertyChanges { target: delegate; z: 2 }
            PropertyChanges { target: circle; opacity: 0.5 }
        },
        State {
            name: "circleDropActive"
            when: delegate.dropArea !== null && delegate.dropArea.containsCircleDrag
                  && delegate.dropArea.level0Motif === circle
                  && delegate.dropArea.level1Motif === null
                  && tpjFile.canReparent(delegate.dropArea.draggedMotifId, circle.motifId)
            PropertyChanges { target: delegate; z: 1 }
            PropertyChanges { target: circle; background: "grey" }
        },
        State {
            name: "textDragActive"
            when: delegate.dropArea !== null && delegate.dropArea.containsTextDrag
                  && delegate.dropArea.level0Motif === circle
                  && delegate.dropArea.level1Motif === null
            PropertyChanges { target: delegate; z: 1 }
            PropertyChanges { target: circle; background: "grey" }
        },
        State {
            name: "mouseOver"
            when: delegate.mouseArea !== null && delegate.mouseArea.level0Motif === circle
            PropertyChanges { target: delegate; z: 2 }
        },
        State {
            name: "expanded"
            when: delegate.dropArea !== null && delegate.dropArea.level0Motif === circle
            PropertyChanges { target: delegate; z: 1 }
        }
    ]

    Component.onDestruction: childPath.model = null
}
