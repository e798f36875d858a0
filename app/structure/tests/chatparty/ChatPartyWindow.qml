import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml/Components"

// The chat panel above the status bar, hosted as the main window hosts them.
Window {
    id: window

    readonly property QtObject manager: CentralManager

    width: 900
    height: 640
    color: "#101010"

    Component.onCompleted: {
        CentralManager.currentAuthor = "ann"
        CentralManager.canMutate = true
    }

    Loader {
        objectName: "chatPanel"
        anchors.left: parent.left
        anchors.bottom: bar.top
        width: item ? Math.min(item.implicitWidth, window.width) : 0
        height: item ? Math.min(item.implicitHeight, window.height - bar.height) : 0
        visible: CentralManager.showChatPanel
        source: "qrc:/qml/Chat/ChatPanel.qml"
        onLoaded: {
            item.maxWidth = Qt.binding(function() { return window.width })
            item.maxHeight = Qt.binding(function() { return window.height - bar.height })
        }
    }
    Loader {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: item ? item.height : 0
        source: "qrc:/qml/controls/Window/StatusBar.qml"
        onLoaded: item.objectName = "statusBar"
    }
}
