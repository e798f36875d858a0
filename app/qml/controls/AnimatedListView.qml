import QtQuick 2.15

// A list view whose moves, first population, additions and removals are animated.
ListView {
    move: Transition {
        NumberAnimation { properties: "x,y"; duration: 800; easing.type: Easing.InOutBack; alwaysRunToEnd: true }
    }
    moveDisplaced: Transition {
        NumberAnimation { properties: "x,y"; duration: 800; easing.type: Easing.InOutBack; alwaysRunToEnd: true }
    }
    displaced: Transition {
        NumberAnimation { properties: "x,y"; duration: 800; easing.type: Easing.InOutBack; alwaysRunToEnd: true }
    }
    populate: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400; alwaysRunToEnd: true }
        NumberAnimation { property: "y"; from: 100; duration: 400; alwaysRunToEnd: true }
    }
    add: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 800; alwaysRunToEnd: true }
        NumberAnimation { property: "y"; from: 100; duration: 800; alwaysRunToEnd: true }
    }
    remove: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 800; alwaysRunToEnd: true }
        NumberAnimation { property: "y"; to: 100; duration: 800; alwaysRunToEnd: true }
    }
}
