.pragma library

// Shared state of the interface's scripts: the project session, set by the main window.
var tpjFile = null

function setTpjFile(file) {
    tpjFile = file
}

// Whether the point (x, y) of surface, mapped into circle, lies within circle.scaledR of the
// circle's centre (scaledR, scaledR).
function insideCircle(circle, x, y, surface) {
    var point = surface.mapToItem(circle, x, y)
    var dx = point.x - circle.scaledR
    var dy = point.y - circle.scaledR
    return Math.sqrt(dx * dx + dy * dy) <= circle.scaledR
}
