import QtQuick 2.15
import "../Components"

// A full-window overlay holding one dialog: a dark backdrop that swallows every mouse event and
// the dialog's implementation. It shows itself on completion unless it is held; the loaders of
// the main window reset the dialog's flag once it turns invisible, or once it starts to leave.
Item {
    id: base

    property alias implementation: content.source
    property var implementationProperties: ({})
    property bool completed: false
    property bool _shown: false
    // Set by an owner that moves on as soon as the dialog starts to leave: hide() then emits
    // leaving() before the fade-out, and closed() follows at its end as always.
    property bool emitsLeaving: false
    // Set while a dialog built ahead of time waits to be shown; clearing it shows the dialog.
    property bool held: false

    signal accepted()
    signal closed()
    signal leaving()
    signal shown()
    // Asks the owner to build the dialog of that name ahead of time, hidden, as the likely next
    // one; an empty name drops it again.
    signal preparing(string name)

    anchors.fill: parent
    z: 100
    opacity: 0
    visible: opacity !== 0

    Behavior on opacity {
        id: fade

        NumberAnimation { duration: 200 }
    }

    function show() {
        if (_shown)
            return
        _shown = true
        // The fade-in starts a step in, so that the next frame already shows the dialog.
        fade.enabled = false
        opacity = Math.max(opacity, 0.1)
        fade.enabled = true
        opacity = 1
        CentralManager.overlayCount += 1
        shown()
    }

    function hide() {
        if (!_shown)
            return
        _shown = false
        CentralManager.overlayCount -= 1
        // A dialog that is not drawn (or already taken out of its loader) has nothing to fade
        // out.
        if (opacity === 0 || !parent) {
            closed()
            return
        }
        if (emitsLeaving)
            leaving()
        opacity = 0
    }

    // The owner collects the garbage once the dialog is gone (see the main window).
    function close() {
        hide()
    }

    function prepare(name) {
        preparing(name)
    }

    onOpacityChanged: if (completed && !_shown && opacity === 0) closed()
    onHeldChanged: if (completed && !held) show()
    Component.onCompleted: {
        completed = true
        if (!held)
            show()
    }
    Component.onDestruction: {
        if (!_shown)
            return
        // A dialog may still close itself after this, from a call that removed it.
        _shown = false
        CentralManager.overlayCount -= 1
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.6
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Loader {
        id: content

        anchors.centerIn: parent
        onLoaded: {
            for (var name in base.implementationProperties)
                item[name] = base.implementationProperties[name]
            if (item.hasOwnProperty("dialogBase"))
                item.dialogBase = base
        }
    }
}
