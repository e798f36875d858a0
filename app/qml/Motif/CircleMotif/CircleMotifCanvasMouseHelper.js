.pragma library

// The circles under a point, and the level tracking that the canvas's mouse and drop areas share.

// The point (x, y) of caller mapped into item.
function pointMappedTo(caller, point, item) {
    return caller.mapToItem(item, point.x, point.y)
}

// Adds to result the visible items of this level and type under point (in caller's
// coordinates) inside container, the topmost first. An item without a level is searched
// through; an item with one is a leaf.
function getMotifsBelowCursor(caller, point, result, container, level, type) {
    if (!container)
        return result
    var children = container.children
    for (var i = children.length - 1; i >= 0; --i) {
        var item = children[i]
        if (!item || !item.visible)
            continue
        if (item.level === undefined) {
            getMotifsBelowCursor(caller, point, result, item, level, type)
            continue
        }
        if (item.level !== level || item.type !== type)
            continue
        var local = pointMappedTo(caller, point, item)
        if (item.contains(Qt.point(local.x, local.y)))
            result.push(item)
    }
    return result
}

// The first circle of this level under point, or null.
function firstMotifBelowCursor(caller, point, container, level) {
    var found = getMotifsBelowCursor(caller, point, [], container, level, "motif")
    return found.length > 0 ? found[0] : null
}

function isInside(caller, point, item) {
    if (!item)
        return false
    var local = pointMappedTo(caller, point, item)
    return item.contains(Qt.point(local.x, local.y))
}

// One step of the tracking of the level-1 and level-2 circles under point once tracker has
// its level0Motif: finds the child in the current circle's path, the grandchild in the
// child's path, and clears the levels the point has left. childrenAllowed says whether a
// child may become current yet. Returns true when it changed or kept a target and stopped.
function trackChildren(tracker, caller, point, childrenAllowed) {
    if (tracker.level1Motif === null && childrenAllowed) {
        var child = firstMotifBelowCursor(caller, point, tracker.level0Motif.circlePath, 1)
        if (child !== null) {
            tracker.level1Motif = child
            return true
        }
    }
    if (tracker.level1Motif !== null && tracker.level2Motif === null) {
        var grandchild = firstMotifBelowCursor(caller, point, tracker.level1Motif.circlePath, 2)
        if (grandchild !== null) {
            tracker.level2Motif = grandchild
            return true
        }
    }
    if (tracker.level2Motif !== null) {
        if (isInside(caller, point, tracker.level2Motif))
            return true
        tracker.level2Motif = null
    }
    if (tracker.level1Motif !== null && !isInside(caller, point, areaOf(tracker.level1Motif)))
        tracker.level1Motif = null
    if (tracker.level1Motif === null && !isInside(caller, point, areaOf(tracker.level0Motif)))
        tracker.level0Motif = null
    return false
}

// Where a current circle stays current: its children's path, or the circle itself when it has
// none (circles of the hierarchy and overlap views).
function areaOf(circle) {
    return circle.circlePath ? circle.circlePath : circle
}

// The id of a circle item, -1 for none.
function motifIdOf(item) {
    return item ? item.motifId : -1
}
