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
    readonly property bool _mouseOver: mouseArea !== null && mouseArea.level0Motif === circle
    readonly property bool _dragOver: dropArea !== null && dropArea.level0Motif === circle
    readonly property bool _pathExpanded: _mouseOver || _dragOver
    readonly property bool _childExpanded: (_mouseOver && mouseArea.level1Motif !== null)
                                           || (_dragOver && dropArea.level1Motif !== null)
    // A text or a circle that may become its child is being dragged over the circle itself.
    readonly property bool _dropTarget: _dragOver && dropArea.level1Motif === null
                                        && (dropArea.containsTextDrag
                                            || (dropArea.containsCircleDrag
                                                && tpjFile.canReparent(dropArea.draggedMotifId,
                                                                       circle.motifId)))

    visible: dataSource !== undefined && dataSource !== null
             && (dataSource.visible === true || tpjFile.anyVisibleChildren(circle.motifId))
    // The first that holds: "dragging", a drop target ("circleDropActive" or
    // "textDragActive"), "mouseOver", "expanded" under a drag; the state names it, bindings
    // give its z, opacity and colour.
    state: _dragging ? "dragging"
                     : _dropTarget ? (dropArea.containsTextDrag ? "textDragActive"
                                                                : "circleDropActive")
                                   : _mouseOver ? "mouseOver" : _dragOver ? "expanded" : ""
    z: _dragging ? 2 : _dropTarget ? 1 : _mouseOver ? 2 : _dragOver ? 1 : 0

    CircleParentMotif {
        id: circle

        level: 0
        scaleBySize: true
        circlePath: childPath
        dataSource: delegate.dataSource
        canvasScale: delegate.canvasScale
        canvasXAuto: delegate.autoposition.x
        canvasYAuto: delegate.autoposition.y
        forceAutoPosition: delegate.forceAutoPosition
        showNumberOfCodings: delegate.showNumberOfCodings
        expanded: delegate._pathExpanded
        isDragging: delegate._dragging
        opacity: delegate._dragging ? 0.5 : delegate._childExpanded ? 0.1 : 1.0
        background: delegate._dropTarget && !delegate._dragging ? "grey" : motifColor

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
        width: 2 * circle.scaledR * (expanded ? (count > 7 ? 3 : 2.1) : 1.2)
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

    Component.onDestruction: childPath.model = null
}
