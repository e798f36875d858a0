import QtQuick 2.15

// An ellipse inside width × height as four cubic quarter arcs, from the bottom centre through
// the left, the top and the right back to the bottom. The arcs are one path text: a canvas has a
// path per circle, and one binding is cheaper than a binding per control point.
Path {
    id: ellipse

    property real width: 200
    property real height: 200
    property real margin: 0

    // The four arcs, their control points 0.551784 of the radius from the ends.
    function _arcs() {
        var rx = width / 2 - margin
        var ry = height / 2 - margin
        var cx = width / 2
        var cy = height / 2
        var k = 0.551784
        function point(x, y) {
            return " " + x + " " + y
        }
        return "M" + point(cx, cy + ry)
                + " C" + point(cx - k * rx, cy + ry) + point(cx - rx, cy + k * ry)
                + point(cx - rx, cy)
                + " C" + point(cx - rx, cy - k * ry) + point(cx - k * rx, cy - ry)
                + point(cx, cy - ry)
                + " C" + point(cx + k * rx, cy - ry) + point(cx + rx, cy - k * ry)
                + point(cx + rx, cy)
                + " C" + point(cx + rx, cy + k * ry) + point(cx + k * rx, cy + ry)
                + point(cx, cy + ry)
    }

    startX: width / 2
    startY: height - margin

    PathSvg {
        path: ellipse._arcs()
    }
}
