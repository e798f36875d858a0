import QtQuick 2.15
import QtTest 1.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"

// The canvas hosted as the main screen hosts it (a 20 dp margin around a container of
// 700 x 525 times the base scale, here 1.3), with its mouse and drop areas, and beside it a
// text selection that the mouse drags as the text panel's drag item.
Item {
    id: host

    readonly property real baseScale: Math.min(width / CentralManager.canvasBaseWidth,
                                               height / CentralManager.canvasBaseHeight)

    width: 910
    height: 683

    Rectangle {
        anchors.fill: parent
        color: "#0f1140"
    }

    Item {
        id: container

        x: 20
        y: 20
        width: CentralManager.canvasBaseWidth * host.baseScale - 40
        height: CentralManager.canvasBaseHeight * host.baseScale - 40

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
        Rectangle {
            anchors.fill: parent
            z: 1.5
            color: "white"
            opacity: 0.3
            visible: canvasMouse.circleDragActive
        }
        Repeater {
            id: level0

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

    // The text panel's selection drag: keys ["text"] with the coding's range and its text.
    Rectangle {
        id: selection

        readonly property point home: Qt.point(800, 640)
        property int start: 17
        property int length: 9
        property int sourceId: 3
        property int questionId: 2

        x: home.x
        y: home.y
        z: 200
        width: 90
        height: 20
        color: "#facf6e"
        // See-through, so that the picture shows the target under it.
        opacity: 0.5
        Drag.keys: ["text"]
        Drag.active: selectionMouse.drag.active
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        MouseArea {
            id: selectionMouse

            anchors.fill: parent
            drag.target: parent
            drag.smoothed: false
            onReleased: {
                selection.Drag.drop()
                selection.x = selection.home.x
                selection.y = selection.home.y
            }
        }
    }

    TestCase {
        id: test

        name: "CanvasInteraction"
        when: windowShown

        // Alpha has a child Beta with a grandchild Delta, and a child Gamma; Zeta has a child
        // Eta; Epsilon and Theta stand alone.
        readonly property var seed: [
            { id: 1, title: "Alpha", x: 120, y: 120, color: "#c03030" },
            { id: 2, parent: 1, title: "Beta", color: "#30a030" },
            { id: 3, parent: 1, title: "Gamma", color: "#3060c0" },
            { id: 4, parent: 2, title: "Delta", color: "#c0a030" },
            { id: 5, title: "Epsilon", x: 450, y: 130, color: "#a030c0",
              description: "Turns of phrase that <b>repeat</b>" },
            { id: 6, title: "Zeta", x: 300, y: 350, color: "#30a0a0" },
            { id: 7, parent: 6, title: "Eta", color: "#c06030" },
            { id: 8, title: "Theta", x: 560, y: 400, color: "#6060a0" }
        ]

        function initTestCase() {
            CentralManager.canvasBaseScale = host.baseScale
            verify(canvasProject.open(seed, { "1": 3, "2": 2, "5": 3 }))
            tryCompare(level0, "count", 4, 10000)
            tryCompare(motifs, "manualSortOrder", [1, 5, 6, 8], 5000)
        }

        function init() {
            CentralManager.canvasBaseScale = host.baseScale
            CentralManager.canMutate = true
            CentralManager.showNumberOfCodingsInMotifs = true
            CentralManager.setMotifAutoArrangeMode(false, MotifProxyModel.NoSort)
            motifs.manualSortOrder = [1, 5, 6, 8]
            mouseMove(host, 3, 3)
            tryVerify(function () { return canvasMouse.level0Motif === null }, 5000)
            settle()
            undoManager.clear()
        }

        function cleanup() {
            mouseMove(host, 3, 3)
            CentralManager.showHierarchyViewForMotif = -1
        }

        // The circle item of a motif on the canvas (the reparent drag item excluded).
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

        function centre(motifId) {
            var item = circle(motifId)
            verify(item, "circle of motif " + motifId)
            return item.mapToItem(host, item.width / 2, item.height / 2)
        }

        // Host coordinates of a point in canvas base units.
        function canvasPoint(x, y) {
            return Qt.point(container.x + x * host.baseScale, container.y + y * host.baseScale)
        }

        // A point on the child's circle three quarters of the way from its parent's centre:
        // the centre of a child lies on the edge of its parent's path.
        function towardsChild(parentId, childId) {
            var from = centre(parentId)
            var to = centre(childId)
            return Qt.point(Math.round(from.x + 0.75 * (to.x - from.x)),
                            Math.round(from.y + 0.75 * (to.y - from.y)))
        }

        // Lets the window lay out and draw what changed (waiting for a frame would wait
        // forever when nothing did).
        function settle() {
            wait(50)
        }

        // Waits until the pointer has rested on the current top-level circle for the 500 ms
        // after which its children may become current.
        function restOnCircle(motifId) {
            tryVerify(function () { return Date.now() - canvasMouse._level0EnteredAt >= 500 },
                      10000)
            compare(canvasMouse.level0MotifId, motifId)
        }

        function hover(point) {
            mouseMove(host, point.x, point.y)
            wait(20)
        }

        // Presses at from, moves in steps to to with the button held, and releases there.
        function dragTo(from, to) {
            mousePress(host, from.x, from.y)
            var steps = 8
            for (var i = 1; i <= steps; ++i) {
                mouseMove(host, from.x + (to.x - from.x) * i / steps,
                          from.y + (to.y - from.y) * i / steps, -1, Qt.LeftButton)
                wait(20)
            }
            mouseRelease(host, to.x, to.y)
            wait(20)
        }

        function calls(name) {
            return undoManager.calls.filter(function (call) { return call.call === name })
        }

        function save(name) {
            var image = grabImage(host)
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name)
            return image
        }

        function isGrey(pixel) {
            return Math.abs(pixel.r - pixel.g) < 0.06 && Math.abs(pixel.g - pixel.b) < 0.06
                   && pixel.r > 0.3 && pixel.r < 0.7
        }

        function test_freeLayoutPlaces() {
            var stored = { 1: [120, 120], 5: [450, 130], 6: [300, 350], 8: [560, 400] }
            for (var id in stored) {
                var at = centre(Number(id))
                var expected = canvasPoint(stored[id][0], stored[id][1])
                fuzzyCompare(at.x, expected.x, 0.01)
                fuzzyCompare(at.y, expected.y, 0.01)
            }
        }

        function test_codingCountsAndTitleSearch() {
            tryCompare(circle(1), "codingText", "3 (5)", 10000)
            tryCompare(circle(5), "codingText", "3", 10000)
            canvasProject.filterByTitle("Beta")
            tryCompare(level0.itemAt(0), "visible", true)
            tryCompare(level0.itemAt(1), "visible", false)
            canvasProject.filterByTitle("")
            tryCompare(level0.itemAt(1), "visible", true)
        }

        function test_freeMove_data() {
            return [
                { tag: "inside the canvas", dx: 65, dy: 39, saved: true },
                { tag: "beyond the right edge", dx: 300, dy: 0, saved: false },
                { tag: "read-only", dx: 65, dy: 39, saved: false, readOnly: true }
            ]
        }

        function test_freeMove(data) {
            CentralManager.canMutate = !data.readOnly
            var from = centre(5)
            hover(from)
            tryCompare(canvasMouse, "level0MotifId", 5, 10000)
            dragTo(from, Qt.point(from.x + data.dx, from.y + data.dy))
            var updates = calls("updateMotif")
            compare(undoManager.calls.length, data.saved ? 1 : 0)
            if (data.saved) {
                compare(updates[0].motif.motifId, 5)
                compare(updates[0].motif.parentMotifId, -1)
                compare(updates[0].motif.x, Math.round(450 + data.dx / host.baseScale))
                compare(updates[0].motif.y, Math.round(130 + data.dy / host.baseScale))
            }
            // Nothing was stored: the circle is back on its place.
            tryVerify(function () {
                var back = centre(5)
                return Math.abs(back.x - from.x) < 1 && Math.abs(back.y - from.y) < 1
            }, 5000)
        }

        function test_rearrange_data() {
            // Four motifs in manual order 1, 5, 6, 8: the fourth's place is (560, 420).
            return [
                { tag: "right of the fourth", x: 580, order: [5, 6, 8, 1] },
                { tag: "left of the fourth", x: 540, order: [5, 6, 1, 8] },
                { tag: "read-only, right of the fourth", x: 580, order: [5, 6, 8, 1],
                  readOnly: true }
            ]
        }

        function test_rearrange(data) {
            CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.NoSort)
            CentralManager.canMutate = !data.readOnly
            settle()
            var from = centre(1)
            var place = CentralManager.getAutoposition(0, 4)
            fuzzyCompare(from.x, canvasPoint(place.x, place.y).x, 1)
            hover(from)
            tryCompare(canvasMouse, "level0MotifId", 1, 10000)
            dragTo(from, canvasPoint(data.x, 420))
            tryCompare(motifs, "manualSortOrder", data.order, 10000)
            compare(undoManager.calls.length, 0)
        }

        function test_sortedByTitleReturns() {
            CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.ByTitle)
            settle()
            var from = centre(8)
            hover(from)
            tryCompare(canvasMouse, "level0MotifId", 8, 10000)
            dragTo(from, Qt.point(from.x - 150, from.y - 40))
            compare(undoManager.calls.length, 0)
            compare(motifs.manualSortOrder, [1, 5, 6, 8])
            tryVerify(function () {
                var back = centre(8)
                return Math.abs(back.x - from.x) < 1 && Math.abs(back.y - from.y) < 1
            }, 5000)
        }

        function test_childrenWaitForThePointer() {
            var parentCentre = centre(1)
            hover(parentCentre)
            tryCompare(canvasMouse, "level0MotifId", 1, 10000)
            // Crossing the parent straight onto its child makes no child current.
            hover(towardsChild(1, 2))
            compare(canvasMouse.level1MotifId, -1)
            // Resting on the parent for 500 ms lets the child become current.
            hover(parentCentre)
            tryCompare(canvasMouse, "level0MotifId", 1, 10000)
            compare(canvasMouse.level1MotifId, -1)
            restOnCircle(1)
            hover(towardsChild(1, 2))
            tryCompare(canvasMouse, "level1MotifId", 2, 10000)
            var grandchild = circle(4)
            tryCompare(grandchild.parent, "visible", true)
            settle()
            hover(centre(4))
            tryCompare(canvasMouse, "level2MotifId", 4, 10000)
            tryCompare(circle(4), "hovered", true)
            settle()
            save("canvas-expanded.png")
            // Leaving the child's path and then the parent's clears them.
            hover(Qt.point(3, 3))
            tryCompare(canvasMouse, "level0MotifId", -1, 10000)
            compare(canvasMouse.level1MotifId, -1)
            compare(canvasMouse.level2MotifId, -1)
        }

        // Drags the selection onto the circles of ids in turn and drops it on the last.
        function dragSelectionOnto(ids, beforeDrop) {
            var from = selection.mapToItem(host, selection.width / 2, selection.height / 2)
            mousePress(host, from.x, from.y)
            var at = from
            for (var i = 0; i < ids.length; ++i) {
                var to = centre(ids[i])
                for (var step = 1; step <= 6; ++step) {
                    mouseMove(host, at.x + (to.x - at.x) * step / 6,
                              at.y + (to.y - at.y) * step / 6, -1, Qt.LeftButton)
                    wait(20)
                }
                at = to
                settle()
            }
            try {
                if (beforeDrop)
                    beforeDrop(at)
            } finally {
                mouseRelease(host, at.x, at.y)
                wait(20)
            }
        }

        function test_textOnGrandchild() {
            dragSelectionOnto([1, 2, 4], function (at) {
                compare(canvasDrop.level2MotifId, 4)
                verify(canvasDrop.containsTextDrag)
                tryVerify(function () { return Qt.colorEqual(circle(4).background, "grey") })
                settle()
                var image = save("canvas-drop-target.png")
                var grandchild = circle(4)
                // Below the dragged selection, left of the coding count.
                var inside = grandchild.mapToItem(host, grandchild.width * 0.3,
                                                  grandchild.height * 0.85)
                verify(isGrey(image.pixel(inside.x, inside.y)),
                       "drop target " + image.pixel(inside.x, inside.y))
            })
            var codings = calls("addHighlight")
            compare(undoManager.calls.length, 1)
            var coding = codings[0].highlight
            compare(coding.motifId, 4)
            compare(coding.start, 17)
            compare(coding.length, 9)
            compare(coding.sourceId, 3)
            compare(coding.questionId, 2)
            compare(canvasDrop.level0MotifId, -1)
        }

        function test_textDropRefusedReadOnly() {
            CentralManager.canMutate = false
            dragSelectionOnto([5], function () {
                verify(!canvasDrop.containsTextDrag)
                compare(level0.itemAt(1).state, "")
            })
            compare(undoManager.calls.length, 0)
        }

        // Rests on the parent, then takes the child's circle under the pointer.
        function pointAtChild(parentId, childId) {
            hover(centre(parentId))
            tryCompare(canvasMouse, "level0MotifId", parentId, 10000)
            restOnCircle(parentId)
            var child = towardsChild(parentId, childId)
            hover(child)
            tryCompare(canvasMouse, "level1MotifId", childId, 10000)
            return child
        }

        function test_pullOut_data() {
            return [
                { tag: "onto empty canvas", x: 300, y: 470, saved: true },
                { tag: "onto its own top-level circle", x: 300, y: 350, saved: true },
                { tag: "beyond the bottom edge", x: 300, y: 500, saved: false },
                { tag: "read-only", x: 300, y: 470, saved: false, readOnly: true }
            ]
        }

        function test_pullOut(data) {
            var child = pointAtChild(6, 7)
            CentralManager.canMutate = !data.readOnly
            dragTo(child, canvasPoint(data.x, data.y))
            compare(undoManager.calls.length, data.saved ? 1 : 0)
            if (data.saved) {
                var motif = calls("updateMotif")[0].motif
                compare(motif.motifId, 7)
                compare(motif.parentMotifId, -1)
                compare(motif.x, data.x)
                compare(motif.y, data.y)
            }
            compare(canvasMouse._reparentItem, null)
            compare(canvasMouse.dragTarget, null)
        }

        function test_reparent_data() {
            return [
                { tag: "a lone motif onto another", dragged: 5, target: 6, saved: true },
                { tag: "a motif with grandchildren", dragged: 1, target: 6, saved: false },
                { tag: "read-only", dragged: 5, target: 6, saved: false, readOnly: true }
            ]
        }

        function test_reparent(data) {
            CentralManager.canMutate = !data.readOnly
            var from = centre(data.dragged)
            var to = centre(data.target)
            hover(from)
            tryCompare(canvasMouse, "level0MotifId", data.dragged, 10000)
            mousePress(host, from.x, from.y)
            var greyed = false
            for (var i = 1; i <= 8; ++i) {
                mouseMove(host, from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8,
                          -1, Qt.LeftButton)
                wait(20)
                for (var row = 0; row < level0.count; ++row)
                    greyed = greyed || level0.itemAt(row).state === "circleDropActive"
            }
            compare(greyed, data.saved)
            compare(canvasDrop.level0MotifId, data.readOnly ? -1 : data.target)
            mouseRelease(host, to.x, to.y)
            wait(20)
            compare(undoManager.calls.length, data.saved ? 1 : 0)
            if (data.saved) {
                var motif = calls("updateMotif")[0].motif
                compare(motif.motifId, data.dragged)
                compare(motif.parentMotifId, data.target)
            }
            compare(circle(data.dragged).state, "")
        }

        // A menu as the screen shows it: mostly light, with the ink of its entries' text.
        function verifyMenuDrawn(picture) {
            verify(picture.width > 0, "no menu window is shown")
            verify(picture.darkShare < 0.5, "dark share " + picture.darkShare)
            verify(picture.inkShare > 0.005, "no text drawn, ink share " + picture.inkShare)
        }

        function test_addMotifHere_data() {
            return [
                { tag: "with the right to write", enabled: true },
                { tag: "read-only", enabled: false }
            ]
        }

        function test_addMotifHere(data) {
            CentralManager.canMutate = data.enabled
            var point = canvasPoint(480, 250)
            // Right of Theta's and below Epsilon's circles: empty canvas.
            mouseMove(host, point.x, point.y)
            mouseClick(host, point.x, point.y, Qt.RightButton)
            var menu = canvasMouse.canvasMenu
            tryCompare(menu, "__popupVisible", true)
            var item = menu.items[0]
            compare(item.text, "Add Motif Here")
            compare(item.enabled, data.enabled)
            // The screen shows the open menu with its frame and entry, not a dark box.
            wait(200)
            verifyMenuDrawn(popupGrabber.grab(data.enabled && screenshotFolder !== ""
                                              ? screenshotFolder + "/canvas-menu.png" : ""))
            if (data.enabled)
                item.trigger()
            menu.__dismissMenu()
            tryCompare(menu, "__popupVisible", false)
            compare(undoManager.calls.length, data.enabled ? 1 : 0)
            if (data.enabled) {
                var added = calls("addMotif")[0].motif
                fuzzyCompare(added.x, 480, 1e-6)
                fuzzyCompare(added.y, 250, 1e-6)
                verify(added.parentMotifId === undefined)
            }
        }

        function test_circleMenu_data() {
            return [
                { tag: "with the right to write", enabled: true },
                { tag: "read-only", enabled: false }
            ]
        }

        function test_circleMenu(data) {
            CentralManager.canMutate = data.enabled
            var point = centre(5)
            hover(point)
            tryCompare(canvasMouse, "level0MotifId", 5, 10000)
            mouseClick(host, point.x, point.y, Qt.RightButton)
            var epsilon = circle(5)
            verify(epsilon.showContextMenu)
            var menu = epsilon._menu
            tryCompare(menu, "__popupVisible", true)
            var texts = [], enabled = []
            for (var i = 0; i < menu.items.length; ++i) {
                if (menu.items[i].text !== undefined && menu.items[i].text !== "") {
                    texts.push(menu.items[i].text)
                    enabled.push(menu.items[i].enabled)
                }
            }
            compare(texts, ["Overview", "Overlap", "Edit", "Merge", "Duplicate", "Delete"])
            var e = data.enabled
            compare(enabled, [true, true, e, e, e, e])
            wait(200)
            verifyMenuDrawn(popupGrabber.grab(""))
            menu.__dismissMenu()
            tryCompare(epsilon, "showContextMenu", false)
            compare(undoManager.calls.length, 0)
        }

        function test_doubleClickOpensOverview() {
            var point = centre(6)
            hover(point)
            tryCompare(canvasMouse, "level0MotifId", 6, 10000)
            mouseDoubleClickSequence(host, point.x, point.y)
            compare(CentralManager.showHierarchyViewForMotif, 6)
            compare(undoManager.calls.length, 0)
        }

        function test_toolTip() {
            var tip = canvasMouse.toolTip
            var point = centre(5)
            hover(point)
            tryCompare(canvasMouse, "level0MotifId", 5, 10000)
            wait(1000)
            // Not before the pointer has rested 2 s on circles.
            compare(tip.motifId, -1)
            tryCompare(tip, "motifId", 5, 5000)
            tryCompare(tip, "opacity", 1, 5000)
            var title = findChild(tip, "toolTipTitle")
            compare(title.text, "Epsilon")
            var description = findChild(tip, "toolTipDescription")
            compare(description.text, "Turns of phrase that <b>repeat</b>")
            compare(description.textFormat, Text.PlainText)
            // One row per source of the session's overview, or the note that there is none.
            var rows = findChild(tip, "toolTipRows")
            var none = findChild(tip, "toolTipNoCodings")
            var overview = tpjFile.highlightsOverviewPerSourceForMotif(5)
            compare(rows.count, overview.length)
            compare(none.visible, overview.length === 0)
            if (overview.length > 0) {
                compare(findChild(rows.itemAt(0), "toolTipCount").text,
                        overview[0].motifHighlights + "/" + overview[0].sourceHighlights)
            }
            // Opened towards the middle: left of and below a pointer in the top right quarter.
            var local = host.mapToItem(container, point.x, point.y)
            verify(local.x > container.width / 2 && local.y < container.height / 2)
            tryVerify(function () {
                return Math.abs(tip.x + tip.width - (local.x - tip.standardOffset)) < 1
                       && Math.abs(tip.y - (local.y + tip.standardOffset)) < 1
            }, 2000)
            settle()
            save("canvas-tooltip.png")
            // It follows to the next circle, here one without codings, and hides off the circles.
            hover(centre(8))
            tryCompare(tip, "motifId", 8)
            compare(rows.count, 0)
            verify(none.visible)
            compare(none.text, "No codings in any highlights.")
            compare(title.text, "Theta")
            hover(Qt.point(3, 3))
            tryCompare(tip, "motifId", -1)
        }

        function test_halo() {
            var circle5 = circle(5)
            verify(!circle5.haloBlinking)
            tpjFile.newMotifAdded(5)
            compare(CentralManager.showPreferencesDialogForMotif, 5)
            verify(circle5.haloBlinking)
            var seen = circle5.haloOn
            tryVerify(function () { return circle5.haloOn !== seen }, 3000)
            CentralManager.showPreferencesDialogForMotif = -1
            wait(2000)
            verify(circle5.haloBlinking)
            tryVerify(function () { return !circle5.haloBlinking }, 8000)
            verify(!circle5.haloOn)
        }
    }
}
