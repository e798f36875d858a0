import QtQuick 2.15

// An ellipse inside width × height as four cubic quarter arcs, from the bottom centre through
// the left, the top and the right back to the bottom.
Path {
    id: ellipse

    property real width: 200
    property real height: 200
    property real margin: 0

    readonly property real _rx: width / 2 - margin
    readonly property real _ry: height / 2 - margin
    readonly property real _cx: width / 2
    readonly property real _cy: height / 2
    readonly property real _k: 0.551784

    startX: _cx
    startY: _cy + _ry

    PathCubic {
        x: ellipse._cx - ellipse._rx
        y: ellipse._cy
        control1X: ellipse._cx - ellipse._k * ellipse._rx
        control1Y: ellipse._cy + ellipse._ry
        control2X: ellipse._cx - ellipse._rx
        control2Y: ellipse._cy + ellipse._k * ellipse._ry
    }
    PathCubic {
        x: ellipse._cx
        y: ellipse._cy - ellipse._ry
        control1X: ellipse._cx - ellipse._rx
        control1Y: ellipse._cy - ellipse._k * ellipse._ry
        control2X: ellipse._cx - ellipse._k * ellipse._rx
        control2Y: ellipse._cy - ellipse._ry
    }
    PathCubic {
        x: ellipse._cx + ellipse._rx
        y: ellipse._cy
        control1X: ellipse._cx + ellipse._k * ellipse._rx
        control1Y: ellipse._cy - ellipse._ry
        control2X: ellipse._cx + ellipse._rx
        control2Y: ellipse._cy - ellipse._k * ellipse._ry
    }
    PathCubic {
        x: ellipse._cx
        y: ellipse._cy + ellipse._ry
        control1X: ellipse._cx + ellipse._rx
        control1Y: ellipse._cy + ellipse._k * ellipse._ry
        control2X: ellipse._cx + ellipse._k * ellipse._rx
        control2Y: ellipse._cy + ellipse._ry
    }
}
