import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Components"
import "../Components/Utils.js" as Utils
import "../controls/Buttons"

// The strip above the text panel: the toggle of the list of all sources, up to three tabs of
// recently used sources and the button with the menu for adding sources. It draws the ids it is
// given; the source list decides which they are.
Rectangle {
    id: tabBar

    // The index of the selected tab, -1 when none.
    readonly property int currentTab: sourcesIdsModel ? sourcesIdsModel.indexOf(currentTabId) : -1
    // The source id of the selected tab; set only by selectTab.
    property int currentTabId: -1
    property alias showFullList: toggleButton.checked
    // The tabs, left to right.
    property var sourcesIdsModel: []
    property alias addMenu: addMenu

    signal removeSourceRequested(int sourceId)
    signal tabChangeRequested(int tabId, int oldTabId)

    function selectTab(index) {
        currentTabId = (index >= 0 && index < sourcesIdsModel.length) ? sourcesIdsModel[index] : -1
    }

    function selectTabWithId(tabId) {
        for (var i = sourcesIdsModel.length - 1; i >= 0; --i) {
            if (sourcesIdsModel[i] === tabId) {
                selectTab(i)
                return
            }
        }
    }

    color: ApplicationStyle.bar_background_color
    implicitHeight: Units.dp(36)

    IconButton {
        id: toggleButton
        objectName: "toggleAllSources"
        anchors.left: parent.left
        anchors.leftMargin: Units.dp(6)
        anchors.verticalCenter: parent.verticalCenter
        checkable: true
        iconSource: Utils.iconSource("source-list", checked)
        text: qsTr("Toggle All Sources List")
    }

    Item {
        id: strip
        anchors.left: toggleButton.right
        anchors.right: addButton.left
        anchors.leftMargin: Units.dp(6)
        anchors.rightMargin: Units.dp(6)
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Text {
            objectName: "addSourceHint"
            anchors.centerIn: parent
            visible: tabRepeater.count === 0
            text: qsTr("Click to Add Source >")
            color: ApplicationStyle.default_text_color
            font.pixelSize: ApplicationStyle.label_font_size

            MouseArea {
                anchors.fill: parent
                onClicked: addMenu.popup()
            }
        }

        Row {
            anchors.fill: parent
            anchors.topMargin: Units.dp(4)
            anchors.bottomMargin: Units.dp(4)

            Repeater {
                id: tabRepeater
                model: tabBar.sourcesIdsModel

                delegate: Rectangle {
                    id: tab

                    readonly property int sourceId: modelData
                    readonly property bool selected: index === tabBar.currentTab
                    property var source: tpjFile.source(modelData)

                    objectName: "sourceTab" + modelData
                    width: strip.width / Math.max(1, tabRepeater.count)
                    height: parent.height
                    radius: Units.dp(12)
                    color: selected ? ApplicationStyle.selected_tab : ApplicationStyle.not_selected_tab
                    border.color: ApplicationStyle.bar_background_color
                    border.width: Units.dp(2)

                    Connections {
                        target: tpjFile.getSourceModel()
                        function onModelUpdated(model) {
                            if (model.sourceId === tab.sourceId)
                                tab.source = model
                        }
                    }

                    Text {
                        objectName: "tabTitle"
                        anchors.fill: parent
                        anchors.leftMargin: Units.dp(10)
                        anchors.rightMargin: Units.dp(10)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideMiddle
                        textFormat: Text.PlainText
                        text: tab.source ? tab.source.title : ""
                        color: ApplicationStyle.default_text_color
                        font.pixelSize: ApplicationStyle.label_font_size
                    }

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: {
                            if (mouse.button === Qt.RightButton) {
                                tabMenu.sourceId = tab.sourceId
                                tabMenu.popup()
                            } else if (index !== tabBar.currentTab) {
                                tabBar.tabChangeRequested(tab.sourceId, tabBar.currentTabId)
                            }
                        }
                    }
                }
            }
        }
    }

    IconButton {
        id: addButton
        objectName: "addSource"
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(6)
        anchors.verticalCenter: parent.verticalCenter
        iconSource: pressed ? "qrc:///qml/images/add-source_pressed.png"
                            : "qrc:///qml/images/add-source.png"
        text: qsTr("Add a New Source")
        onClicked: addMenu.popup()
    }

    Menu {
        id: tabMenu

        property int sourceId: -1

        MenuItem {
            objectName: "removeSource"
            text: qsTr("Remove the Source")
            enabled: CentralManager.canMutate
            onTriggered: tabBar.removeSourceRequested(tabMenu.sourceId)
        }
    }

    Menu {
        id: addMenu

        MenuItem {
            objectName: "newBlankSource"
            text: qsTr("New Blank Source")
            iconSource: "qrc:///qml/images/add.png"
            enabled: CentralManager.canMutate
            onTriggered: {
                var source = instantiator.source()
                source.icon = "md_generic"
                undoManager.addSource(source)
            }
        }
        MenuItem {
            objectName: "importSingleFile"
            text: qsTr("Import Source: Single File")
            enabled: CentralManager.canMutate
            visible: !CentralManager.singleQuestionMode
            onTriggered: CentralManager.showImportDialog = 1
        }
        MenuItem {
            objectName: "importSelectFiles"
            text: qsTr("Import Source: Select File(s)")
            enabled: CentralManager.canMutate
            visible: CentralManager.singleQuestionMode
            onTriggered: appHelper.batchImportQuestions(false)
        }
        MenuItem {
            objectName: "importFromClipboard"
            text: qsTr("Import Source: From Clipboard")
            enabled: CentralManager.canMutate && appHelper.clipboardContainsText
            onTriggered: CentralManager.showImportDialog = 2
        }
        MenuSeparator {}
        MenuItem {
            objectName: "importFromCsv"
            text: qsTr("Import Sources From CSV")
            enabled: CentralManager.canMutate
            onTriggered: CentralManager.showCSVImportDialog = true
        }
        MenuSeparator {}
        MenuItem {
            objectName: "importEntireFolder"
            text: qsTr("Import Sources: Entire Folder")
            enabled: CentralManager.canMutate && CentralManager.singleQuestionMode
            onTriggered: appHelper.batchImportQuestions(true)
        }
    }
}
