import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../../Components"
import "../../Components/tooltips"
import "CircleMotifCanvasMouseHelper.js" as Helper

// The pointer on the canvas: which circles it is over (a circle's children spread only after
// the pointer has rested on it), pressing, dragging and releasing circles, double clicks, the
// circle and canvas menus and the motif tool tip.
MouseArea {
    id: area

    // The item whose circles are tracked: the canvas container.
    property Item canvasContainer: parent
    // The canvas's drop area, which handles the drops of dragged circles.
    property Item dropArea: null

    property Item level0Motif: null
    property Item level1Motif: null
    property Item level2Motif: null
    readonly property int level0MotifId: Helper.motifIdOf(level0Motif)
    readonly property int level1MotifId: Helper.motifIdOf(level1Motif)
    readonly property int level2MotifId: Helper.motifIdOf(level2Motif)
    readonly property Item topLevelMotif: level2Motif !== null ? level2Motif
                                          : level1Motif !== null ? level1Motif : level0Motif
    // The circle being moved, or the item of a reparent drag; null when nothing is dragged.
    property Item dragTarget: null
    readonly property bool circleDragActive: dragTarget !== null && drag.active
    readonly property alias toolTip: toolTip
    readonly property alias canvasMenu: canvasMenu
    property real _level0EnteredAt: 0
    property point _menuPoint: Qt.point(0, 0)
    // The pointer in the container's coordinates.
    property point _pointer: Qt.point(0, 0)
    property Item _reparentItem: null
    readonly property bool _menuShown: topLevelMotif !== null && topLevelMotif.showContextMenu


    function _track(point) {
        var over = Helper.firstMotifBelowCursor(area, point, canvasContainer, 0)
        if (over !== null && over !== level0Motif) {
            level2Motif = null
            level1Motif = null
            level0Motif = over
            _level0EnteredAt = Date.now()
            return
        }
        if (level0Motif === null)
            return
        Helper.trackChildren(area, area, point, Date.now() - _level0EnteredAt >= 500)
    }

    // Whether a press may start dragging this circle: without the right to write only the
    // auto-arranged manual order may change, by moving top-level circles.
    function _mayDrag(circle) {
        if (CentralManager.canMutate)
            return true
        return circle === level0Motif && CentralManager.autoArrangeMotifs
               && CentralManager.motifsOrderField === MotifProxyModel.NoSort
    }

    function _startReparentItem(circle, point) {
        var local = Helper.pointMappedTo(area, point, canvasContainer)
        var item = reparentComponent.createObject(canvasContainer, {
            dataSource: circle.dataSource,
            showNumberOfCodings: circle.showNumberOfCodings
        })
        item.level = circle.level
        item.x = local.x - item.width / 2
        item.y = local.y - item.height / 2
        item.opacity = 1
        _reparentItem = item
        return item
    }

    function _removeReparentItem() {
        if (_reparentItem !== null) {
            _reparentItem.dragActive = false
            _reparentItem.destroy()
            _reparentItem = null
        }
    }

    function _endDrag() {
        if (dragTarget !== null)
            dragTarget.dragActive = false
        dragTarget = null
        _removeReparentItem()
        // A drag released off the canvas leaves no circle current.
        if (!containsMouse) {
            level2Motif = null
            level1Motif = null
            level0Motif = null
        }
    }

    // What a released top-level circle changes: the manual order of the auto-arranged
    // canvas, or its stored place.
    function _placeLevel0(circle) {
        var scale = CentralManager.canvasBaseScale
        var x = (circle.x + circle.width / 2) / scale
        var y = (circle.y + circle.height / 2) / scale
        if (CentralManager.autoArrangeMotifs) {
            if (CentralManager.motifsOrderField === MotifProxyModel.NoSort)
                CentralManager.rearrangeInManualSortRequested(circle.motifId, Math.floor(x),
                                                              Math.floor(y))
            return
        }
        if (!CentralManager.canMutate)
            return
        if (x < 0 || x > canvasContainer.width / scale || y < 0
                || y > canvasContainer.height / scale)
            return
        var motif = tpjFile.motif(circle.motifId)
        motif.x = Math.round(x)
        motif.y = Math.round(y)
        undoManager.updateMotif(motif)
    }


    hoverEnabled: true
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    propagateComposedEvents: true
    drag.target: dragTarget
    drag.threshold: 4
    // The circle follows the pointer from the press on, not from where the threshold was passed.
    drag.smoothed: false

    // The tool tip waits 2 s after the pointer comes onto the circles, then follows it from
    // circle to circle; it hides off the circles and while a circle's menu is open.
    onTopLevelMotifChanged: {
        if (topLevelMotif === null) {
            toolTipTimer.stop()
            toolTip.motifId = -1
        } else if (toolTip.shown) {
            toolTip.motifId = _menuShown ? -1 : topLevelMotif.motifId
        } else if (!toolTipTimer.running) {
            toolTipTimer.start()
        }
    }
    on_MenuShownChanged: {
        if (_menuShown) {
            toolTipTimer.stop()
            toolTip.motifId = -1
        }
    }

    function _pointerMoved(point, leftHeld) {
        if (!(leftHeld && dragTarget !== null) && !_menuShown)
            _track(point)
        _pointer = Helper.pointMappedTo(area, point, canvasContainer)
    }

    // Entering the area is a move too: the pointer may come straight onto a circle.
    onEntered: _pointerMoved(Qt.point(mouseX, mouseY), (pressedButtons & Qt.LeftButton) !== 0)
    onPositionChanged: _pointerMoved(Qt.point(mouse.x, mouse.y),
                                     (mouse.buttons & Qt.LeftButton) !== 0)
    onExited: {
        if (dragTarget === null) {
            level2Motif = null
            level1Motif = null
            level0Motif = null
        }
    }
    onPressed: {
        if (mouse.button !== Qt.LeftButton)
            return
        var deepest = topLevelMotif
        if (deepest === null || !_mayDrag(deepest)) {
            dragTarget = null
            return
        }
        if (deepest === level0Motif)
            dragTarget = deepest
        else
            dragTarget = _startReparentItem(deepest, Qt.point(mouse.x, mouse.y))
    }
    onPressAndHold: {
        if (!drag.active)
            _endDrag()
    }
    onDoubleClicked: {
        if (topLevelMotif !== null)
            CentralManager.showHierarchyViewForMotif = topLevelMotif.motifId
    }
    onClicked: {
        if (mouse.button !== Qt.RightButton)
            return
        if (topLevelMotif !== null) {
            topLevelMotif.openContextMenu()
            return
        }
        var scale = CentralManager.canvasBaseScale
        var local = Helper.pointMappedTo(area, Qt.point(mouse.x, mouse.y), canvasContainer)
        _menuPoint = Qt.point(local.x / scale, local.y / scale)
        canvasMenu.popup()
    }
    onReleased: {
        var target = dragTarget
        if (target === null || mouse.button !== Qt.LeftButton)
            return
        if (target.dragActive)
            target.dropDrag()
        if (target.state === "destroyed") {
            target.state = ""
            _endDrag()
            return
        }
        if (target === level0Motif && drag.active)
            _placeLevel0(target)
        _endDrag()
    }
    onCanceled: _endDrag()

    drag.onActiveChanged: {
        if (dragTarget !== null)
            dragTarget.dragActive = drag.active
    }

    Component {
        id: reparentComponent

        CircleChildMotif {
            level: 1000
            z: 10
            opacity: 0
            dragKeys: ["circle", "motif", "reparent"]

            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
        }
    }

    Timer {
        id: toolTipTimer

        interval: 2000
        onTriggered: {
            if (!area._menuShown)
                toolTip.motifId = Helper.motifIdOf(area.topLevelMotif)
        }
    }

    GeneralMotifToolTip {
        id: toolTip

        // Opens towards the middle of the canvas.
        x: area._pointer.x > area.canvasContainer.width / 2
           ? area._pointer.x - standardOffset - width : area._pointer.x + standardOffset
        y: area._pointer.y > area.canvasContainer.height / 2
           ? area._pointer.y - standardOffset - height : area._pointer.y + standardOffset
        parent: area.canvasContainer
        z: 100
        maximumWidth: area.canvasContainer ? area.canvasContainer.width / 2 : Units.dp(270)
    }

    Menu {
        id: canvasMenu

        MenuItem {
            objectName: "addMotifHere"
            text: qsTr("Add Motif Here")
            enabled: CentralManager.canMutate
            onTriggered: undoManager.addMotif({ x: area._menuPoint.x, y: area._menuPoint.y })
        }
    }
}
