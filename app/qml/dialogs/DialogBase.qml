import QtQuick 2.15
import "../Components"

// A full-window overlay holding one dialog: a dark backdrop that swallows every mouse event and
// the dialog's implementation. It shows itself on completion; the loaders of the main window
// reset the dialog's flag once it turns invisible.
Item {
    id: base

    property alias implementation: content.source
    property var implementationProperties: ({})
    property bool completed: false
    property bool _shown: false
    // Set by an owner that fades a picture of the dialog out itself: hide() then emits leaving()
    // instead of fading, and the owner emits closed() once it holds the picture, so that the
    // next dialog is built during the fade rather than after it.
    property bool fadeByOwner: false

    signal accepted()
    signal closed()
    signal leaving()

    anchors.fill: parent
    z: 100
    opacity: 0
    visible: opacity !== 0

    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }

    function show() {
        if (_shown)
            return
        _shown = true
        opacity = 1
        CentralManager.overlayCount += 1
    }

    function hide() {
        if (!_shown)
            return
        _shown = false
        CentralManager.overlayCount -= 1
        // A dialog closed before its first frame has nothing to fade out.
        if (opacity === 0)
            closed()
        else if (fadeByOwner)
            leaving()
        else
            opacity = 0
    }

    // The owner collects the garbage once the dialog is gone (see the main window).
    function close() {
        hide()
    }

    onOpacityChanged: if (completed && !_shown && opacity === 0) closed()
    Component.onCompleted: {
        completed = true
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
