import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Source"

// The tab bar and the source list placed as the main screen places them.
Rectangle {
    id: host

    property alias tabBar: tabBar
    property alias sourcesList: sourcesList

    function setCanMutate(value) { CentralManager.canMutate = value }
    function currentSourceId() { return CentralManager.currentSourceId }
    function notifyNewSourceAdded(sourceId) { CentralManager.notifyNewSourceAdded(sourceId) }

    width: 560
    height: 600
    color: ApplicationStyle.canvas_background_color

    TabBar {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40
        sourcesIdsModel: sourcesList.currentIds
    }

    SourcesList {
        id: sourcesList
        objectName: "sourcesList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabBar.bottom
        height: Math.min(700, (parent.height - tabBar.height) / 1.3)
        tabBar: tabBar
        visible: tabBar.showFullList
    }

    Component.onCompleted: sourcesList.__completed = true
}
