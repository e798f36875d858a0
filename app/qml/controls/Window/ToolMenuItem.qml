import QtQuick 2.15
import "../../Components"

// An entry of a ToolMenu: its text (plain), a tick while checkable and checked; triggered() on a
// click while enabled, which also closes the menu.
Rectangle {
    id: entry

    property string text: ""
    property bool checkable: false
    property bool checked: false
    property bool separator: false
    // Whether the entry is part of the menu at all (a hidden entry takes no room).
    property bool shown: true
    // The width its label needs: the menu grows to its widest entry.
    readonly property real naturalWidth: separator || !shown ? 0 : label.implicitWidth + Units.dp(36)

    signal triggered()

    function trigger() {
        if (!enabled || separator)
            return
        for (var layer = entry.parent; layer; layer = layer.parent) {
            if (layer.objectName === "menuLayer") {
                layer.visible = false
                break
            }
        }
        entry.triggered()
    }

    width: parent ? parent.width : Units.dp(300)
    visible: shown
    height: !shown ? 0 : separator ? Units.dp(9) : Units.dp(28)
    color: mouse.containsMouse && enabled && !separator ? ApplicationStyle.dialog_highlight_color
                                                       : "transparent"

    Rectangle {
        visible: entry.separator
        anchors.centerIn: parent
        width: parent.width - Units.dp(16)
        height: 1
        color: ApplicationStyle.border_color
    }

    Text {
        objectName: "tick"
        x: Units.dp(8)
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.checkable && entry.checked
        text: "\u2713"
        color: ApplicationStyle.dialog_text_color
        font.pixelSize: Units.dp(14)
    }
    Text {
        id: label

        x: Units.dp(28)
        width: parent.width - x - Units.dp(8)
        anchors.verticalCenter: parent.verticalCenter
        visible: !entry.separator
        text: entry.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: ApplicationStyle.dialog_text_color
        opacity: entry.enabled ? 1 : 0.45
        font.pixelSize: Units.dp(14)
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        onClicked: entry.trigger()
    }
}
