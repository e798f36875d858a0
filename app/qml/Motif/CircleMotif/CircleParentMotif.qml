import QtQuick 2.15
import "../../Components"

// A circle of levels 0 and 1: opacity, colour and, on level 0, position animate. The behaviours
// get their animations when the circle makes them (animations switched on).
CircleMotifBase {
    id: parentCircle

    onAnimationsMade: {
        opacityBehavior.animation = _animations.opacity
        opacityBehavior.enabled = Qt.binding(function () { return parentCircle._animate })
        backgroundBehavior.animation = _animations.background
        backgroundBehavior.enabled = Qt.binding(function () { return parentCircle._animate })
        scaleBehavior.animation = _animations.motifScale
        scaleBehavior.enabled = Qt.binding(function () { return parentCircle._animate })
        xBehavior.animation = _animations.x
        xBehavior.enabled = Qt.binding(function () { return parentCircle._animatePosition })
        yBehavior.animation = _animations.y
        yBehavior.enabled = Qt.binding(function () { return parentCircle._animatePosition })
    }

    readonly property bool _animatePosition: _animate && level === 0 && !isDragging

    Behavior on opacity { id: opacityBehavior }
    Behavior on background { id: backgroundBehavior }
    Behavior on motifScale { id: scaleBehavior }
    Behavior on x { id: xBehavior }
    Behavior on y { id: yBehavior }
}
