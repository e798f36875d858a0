import QtQuick 2.15
import ".."

// The base of the tooltips: its implementation on a dark surface; a press asks to hide it.
Rectangle {
    id: tip

    property Component implementation: null
    property bool fadingIn: true

    signal hideRequested()

    width: content.item ? content.item.width + 2 * ApplicationStyle.default_margin : 50
    height: content.item ? content.item.height + 2 * ApplicationStyle.default_margin : 30
    color: Qt.rgba(0, 0, 0, 0.9)

    Behavior on x {
        enabled: tip.visible
        NumberAnimation { duration: 200 }
    }
    Behavior on y {
        enabled: tip.visible
        NumberAnimation { duration: 200 }
    }
    Behavior on opacity {
        SequentialAnimation {
            PauseAnimation { duration: tip.fadingIn ? 1000 : 200 }
            NumberAnimation { duration: 200 }
        }
    }

    Loader {
        id: content

        x: ApplicationStyle.default_margin
        y: ApplicationStyle.default_margin
        sourceComponent: tip.implementation
    }

    MouseArea {
        anchors.fill: parent
        onPressed: {
            tip.hideRequested()
            mouse.accepted = false
        }
    }
}
