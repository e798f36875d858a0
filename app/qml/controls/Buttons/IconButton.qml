import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// A button that draws only its icon.
Button {
    id: button

    property real size: Units.dp(22)
    property bool autoFocusOnHover: false
    property bool ctrlPressed: false
    readonly property string ctrlKeySymbol: Qt.platform.os === "osx" ? "\u2318" : "ctrl"

    implicitWidth: size
    implicitHeight: size

    onHoveredChanged: {
        if (hovered && autoFocusOnHover)
            forceActiveFocus()
        if (text !== "" || tooltip !== "")
            CentralManager.onButtonHoverChanged(button)
    }
    onTooltipChanged: if (hovered) CentralManager.onButtonHoverChanged(button)
    Component.onDestruction: CentralManager.onButtonDestroyed(button)
    onActiveFocusChanged: if (!activeFocus) ctrlPressed = false
    Keys.onPressed: if (event.key === Qt.Key_Control) ctrlPressed = true
    Keys.onReleased: if (event.key === Qt.Key_Control) ctrlPressed = false

    style: ButtonStyle {
        background: Item {}
        label: Image {
            source: control.iconSource
            sourceSize: Qt.size(button.size, button.size)
            fillMode: Image.PreserveAspectFit
            opacity: !control.enabled ? 0.5 : (control.hovered ? 0.8 : 1)
        }
    }
}
