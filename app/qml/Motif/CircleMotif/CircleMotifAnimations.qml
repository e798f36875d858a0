import QtQuick 2.15

// The animations of one circle's behaviours and of its children's path. A circle makes them when
// animations are first switched on: until then its behaviours pass every change straight through,
// so a large canvas with animations off makes none.
QtObject {
    readonly property NumberAnimation opacity: NumberAnimation {}
    readonly property ColorAnimation background: ColorAnimation { duration: 200 }
    readonly property NumberAnimation motifScale: NumberAnimation {
        duration: 200
        easing.type: Easing.Linear
    }
    readonly property NumberAnimation x: NumberAnimation {}
    readonly property NumberAnimation y: NumberAnimation {}
    readonly property NumberAnimation titleY: NumberAnimation { duration: 200 }
    readonly property NumberAnimation pathWidth: NumberAnimation { duration: 200 }
}
