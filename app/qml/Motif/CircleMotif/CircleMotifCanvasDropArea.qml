import QtQuick 2.15
import "../../Components"
import "CircleMotifCanvasMouseHelper.js" as Helper

// Where drags end on the canvas: text dropped on a circle codes it with that motif, a circle
// dropped on another becomes its child, and a child dropped on empty canvas becomes top-level
// there. It tracks the circles under the drag as the mouse area tracks the pointer.
DropArea {
    id: area

    // The item whose circles the drag is tracked over: the canvas container.
    property Item canvasContainer: parent
    // The canvas's mouse area; its current circle is the one being dragged.
    property Item mouseArea: null
    // The new-motif button (codeIntoNewMotif, shouldHighlight), when the host has one.
    property Item newMotifButton: null

    property Item level0Motif: null
    property Item level1Motif: null
    property Item level2Motif: null
    readonly property int level0MotifId: Helper.motifIdOf(level0Motif)
    readonly property int level1MotifId: Helper.motifIdOf(level1Motif)
    readonly property int level2MotifId: Helper.motifIdOf(level2Motif)
    readonly property Item topLevelMotif: level2Motif !== null ? level2Motif
                                          : level1Motif !== null ? level1Motif : level0Motif

    readonly property bool containsTextDrag: containsDrag && _isText
    readonly property bool containsCircleDrag: containsDrag && _isCircle
    readonly property int draggedMotifId: containsCircleDrag && drag.source
                                          && drag.source.motifId !== undefined
                                          ? drag.source.motifId : -1

    property bool _isText: false
    property bool _isCircle: false

    function clearTargets() {
        level2Motif = null
        level1Motif = null
        level0Motif = null
    }

    function _overNewMotifButton(point) {
        return newMotifButton !== null && newMotifButton.visible
               && Helper.isInside(area, point, newMotifButton)
    }

    function _setButtonHighlight(on) {
        if (newMotifButton !== null && newMotifButton.shouldHighlight !== undefined)
            newMotifButton.shouldHighlight = on
    }

    function _track(point) {
        if (_isText && _overNewMotifButton(point)) {
            _setButtonHighlight(true)
            return
        }
        _setButtonHighlight(false)
        if (level0Motif === null) {
            var frozenId = mouseArea !== null ? mouseArea.level0MotifId : -1
            var found = Helper.getMotifsBelowCursor(area, point, [], canvasContainer, 0, "motif")
            for (var i = 0; i < found.length; ++i) {
                if (found[i].motifId !== frozenId) {
                    level0Motif = found[i]
                    break
                }
            }
            return
        }
        Helper.trackChildren(area, area, point, true)
    }

    // The centre of a dragged circle in canvas base units (mapped as the centre itself: the
    // corner of a scaled circle does not lie one radius away from it).
    function _centreOf(item) {
        var centre = item.mapToItem(canvasContainer, item.width / 2, item.height / 2)
        var scale = CentralManager.canvasBaseScale
        return { x: centre.x / scale, y: centre.y / scale }
    }

    function _withinCanvas(point) {
        var scale = CentralManager.canvasBaseScale
        return point.x >= 0 && point.x <= canvasContainer.width / scale
               && point.y >= 0 && point.y <= canvasContainer.height / scale
    }

    function _dropCircle(source, target, reparent) {
        if (target === null) {
            if (!reparent)
                return
            source.state = "destroyed"
            var centre = _centreOf(source)
            if (!_withinCanvas(centre))
                return
            var pulled = tpjFile.motif(source.motifId)
            pulled.parentMotifId = -1
            pulled.x = Math.round(centre.x)
            pulled.y = Math.round(centre.y)
            undoManager.updateMotif(pulled)
            return
        }
        source.state = "destroyed"
        if (target.level > 1 || !tpjFile.canReparent(source.motifId, target.motifId))
            return
        var moved = tpjFile.motif(source.motifId)
        moved.parentMotifId = target.motifId
        undoManager.updateMotif(moved)
    }

    function _dropText(source, target) {
        if (target === null)
            return
        var coding = instantiator.highlight()
        coding.start = source.start
        coding.length = source.length
        coding.questionId = source.questionId
        coding.sourceId = source.sourceId
        coding.motifId = target.motifId
        undoManager.addHighlight(coding)
    }

    keys: ["text", "motif"]

    onEntered: {
        _isText = drag.keys.indexOf("text") >= 0
        _isCircle = drag.keys.indexOf("motif") >= 0
        // Without the right to write, neither codings nor reparenting start here.
        if (!CentralManager.canMutate) {
            drag.accepted = false
            _isText = false
            _isCircle = false
            return
        }
        _track(Qt.point(drag.x, drag.y))
    }
    onPositionChanged: _track(Qt.point(drag.x, drag.y))
    onExited: {
        _setButtonHighlight(false)
        clearTargets()
    }
    onDropped: {
        var point = Qt.point(drop.x, drop.y)
        var source = drop.source
        if (_isText && _overNewMotifButton(point)) {
            _setButtonHighlight(false)
            newMotifButton.codeIntoNewMotif(source)
            clearTargets()
            return
        }
        var target = topLevelMotif
        if (_isCircle && source)
            _dropCircle(source, target, drop.keys.indexOf("reparent") >= 0)
        else if (_isText && source)
            _dropText(source, target)
        clearTargets()
    }
}
