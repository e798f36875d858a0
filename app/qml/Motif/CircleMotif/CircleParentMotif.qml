import QtQuick 2.15
import "../../Components"

// A circle of levels 0 and 1: opacity, colour and, on level 0, position animate.
CircleMotifBase {
    Behavior on opacity {
        enabled: CentralManager.animationsOn
        NumberAnimation {}
    }
    Behavior on background {
        enabled: CentralManager.animationsOn
        ColorAnimation { duration: 200 }
    }
    Behavior on motifScale {
        enabled: CentralManager.animationsOn
        NumberAnimation { duration: 200; easing.type: Easing.Linear }
    }
    Behavior on x {
        enabled: CentralManager.animationsOn && level === 0 && !isDragging
        NumberAnimation {}
    }
    Behavior on y {
        enabled: CentralManager.animationsOn && level === 0 && !isDragging
        NumberAnimation {}
    }
}
