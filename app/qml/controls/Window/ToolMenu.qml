import QtQuick 2.15
import QtQuick.Window 2.15
import "../../Components"

// A menu drawn inside the window (so that it shows in the window's pictures): its entries are
// ToolMenuItem children; open(item) shows it under that item, a click outside closes it.
Item {
    id: menu

    default property alias entries: column.data
    readonly property bool opened: layer.visible

    function open(item) {
        if (!enabled)
            return
        var root = item.Window.contentItem
        var position = item.mapToItem(root, 0, item.height)
        layer.parent = root
        panel.x = Math.max(0, Math.min(position.x, root.width - panel.width))
        panel.y = position.y
        layer.visible = true
    }

    function close() {
        layer.visible = false
    }

    Item {
        id: layer

        objectName: "menuLayer"
        anchors.fill: parent
        visible: false
        z: 150

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: menu.close()
        }

        Rectangle {
            id: panel

            objectName: "menuPanel"
            width: {
                var widest = Units.dp(300)
                for (var i = 0; i < column.children.length; ++i)
                    widest = Math.max(widest, column.children[i].naturalWidth || 0)
                return widest
            }
            height: column.height + Units.dp(8)
            color: ApplicationStyle.dialog_background_color
            border.color: ApplicationStyle.border_color

            Column {
                id: column

                y: Units.dp(4)
                width: parent.width
            }
        }
    }
}
