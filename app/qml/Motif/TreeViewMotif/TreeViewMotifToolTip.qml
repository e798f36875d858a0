import QtQuick 2.15
import "../../Components/tooltips"

// The tool tip of one tree label, made while the pointer is over the label: it shows 2 s after
// the pointer came, follows it, and stays hidden while a button is down or the menu is open.
Item {
    id: holder

    // The label, its mouse area and whether its menu is open.
    property Item label: null
    property MouseArea mouseArea: null
    property bool menuOpen: false
    readonly property alias tip: tip

    // The tip shows or fades out.
    signal tipShownChanged(bool shown)

    Timer {
        id: delay

        property bool elapsed: false

        interval: 2000
        running: holder.mouseArea.containsMouse
        onTriggered: elapsed = true
        onRunningChanged: if (running) elapsed = false
    }

    GeneralMotifToolTip {
        id: tip

        readonly property point pointer: holder.label.mapToItem(holder.label.host,
                                                                holder.mouseArea.mouseX,
                                                                holder.mouseArea.mouseY)

        objectName: "treeToolTip"
        parent: holder.label.host
        z: 100
        x: pointer.x + standardOffset
        y: pointer.y + standardOffset
        maximumWidth: holder.label.host.width / 2
        motifId: delay.elapsed && holder.mouseArea.containsMouse && !holder.mouseArea.pressed
                 && !holder.menuOpen ? holder.label.motifId : -1
        onVisibleChanged: holder.tipShownChanged(visible)
    }
}
