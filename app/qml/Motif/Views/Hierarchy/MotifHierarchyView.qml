import QtQuick 2.15
import QtQuick.Controls 1.4
import Tessaro 1.4
import "../../../Components"
import "../../../Components/tooltips"
import "../../CircleMotif"

// One motif with its children and grandchildren as a column of circles joined by connectors.
// A click selects a circle (and the parent of new motifs); the panels show the passages and the
// property overview of the motifs shown, or of the selected one.
Flickable {
    id: view

    property real canvasScale: 1.0
    property var partialAnswersPanel: null
    property var metadataSummaryPanel: null
    property bool noBindings: false
    property int mainMotifId: CentralManager.showHierarchyViewForMotif
    property bool showNumberOfCodings: CentralManager.showNumberOfCodingsInMotifs
    property int latestMotif: -1
    property int _showForOne: 0
    readonly property alias hierarchyModel: hierarchyModel
    readonly property alias rows: rows
    readonly property alias toolTip: toolTip
    readonly property color connectorColor: "#6D7F93"

    // The motifs the panels show: the selected one, else all shown.
    function panelMotifIds() {
        return _showForOne > 0 ? [_showForOne] : hierarchyModel.motifIds
    }

    function feedPanels() {
        if (noBindings || mainMotifId <= 0)
            return
        var ids = panelMotifIds()
        if (partialAnswersPanel) {
            partialAnswersPanel.resetModel()
            partialAnswersPanel.partialAnswers = tpjFile.partialAnswersForMotifs(ids)
        }
        if (metadataSummaryPanel)
            metadataSummaryPanel.motifIds = ids
    }

    function select(motifId, parentMotifId, level) {
        if (_showForOne === motifId) {
            _showForOne = 0
            CentralManager.parentForNew = mainMotifId
        } else {
            _showForOne = motifId
            CentralManager.parentForNew = level === 2 ? parentMotifId : motifId
        }
    }

    // Brings the row of the motif added last into view once its delegate has its place.
    function followLatestMotif() {
        if (latestMotif <= 0)
            return
        var row = hierarchyModel.motifIds.indexOf(latestMotif)
        var item = row >= 0 ? rows.itemAt(row) : null
        if (!item || !item.item)
            return
        var y = item.mapToItem(contentItem, 0, 0).y
        if (y < contentY) {
            contentY = y
        } else if (y + item.height * canvasScale > contentY + height) {
            var page = Math.floor(y / height) * height
            contentY = Math.max(0, Math.min(page, contentHeight - height))
        }
    }

    contentWidth: width
    contentHeight: column.height * canvasScale + 50
    clip: true

    on_ShowForOneChanged: feedPanels()
    onPartialAnswersPanelChanged: feedPanels()
    onMetadataSummaryPanelChanged: feedPanels()
    onContentHeightChanged: followLatestMotif()
    Component.onCompleted: feedPanels()

    MotifHierarchyModel {
        id: hierarchyModel

        motifId: view.mainMotifId
        onMotifIdsChanged: view.feedPanels()
        onMotifAdded: view.latestMotif = motifId
    }

    Column {
        id: column

        readonly property var firstCircle: rows.count > 0 && rows.itemAt(0) && rows.itemAt(0).item
                                           ? rows.itemAt(0).item.circle : null

        width: view.width
        transformOrigin: Item.Top
        scale: view.canvasScale
        y: firstCircle ? (firstCircle.width * firstCircle.scale - firstCircle.width) / 2 : 0

        Repeater {
            id: rows

            model: hierarchyModel
            delegate: Loader {
                id: rowLoader

                anchors.horizontalCenter: parent.horizontalCenter
                asynchronous: true
                z: rows.count - index
                sourceComponent: Component {
                    Item {
                        id: row

                        readonly property alias circle: circle
                        readonly property bool last: index === rows.count - 1
                        readonly property bool selected: view._showForOne === circle.motifId
                        readonly property bool textDragOver: dropArea.containsTextDrag
                                                             && dropArea.level0MotifId === circle.motifId

                        objectName: "hierarchyRow" + circle.motifId
                        width: circle.width + 60
                        height: circle.height * circle.scale + (index > 0 ? 40 : 0)

                        Rectangle {
                            objectName: "verticalConnector"
                            x: (parent.width - width) / 2 + width / 2
                            width: 3
                            height: row.last ? parent.height / 2 : parent.height
                            color: view.connectorColor
                        }

                        Rectangle {
                            objectName: "horizontalConnector"
                            x: parent.width / 2
                            y: (parent.height - height) / 2
                            width: Math.max(0, circle.x - x)
                            height: 3
                            color: view.connectorColor
                            visible: model.level === 2
                        }

                        CircleParentMotif {
                            id: circle

                            objectName: "hierarchyCircle" + motifId
                            level: 0
                            manualPosition: true
                            dataSource: model
                            showNumberOfCodings: view.showNumberOfCodings
                            background: row.textDragOver ? "grey"
                                                         : (dataSource && dataSource.color !== undefined
                                                            ? dataSource.color : "#ffffff")
                            z: row.textDragOver ? 2 : 0
                            x: (parent.width - width) / 2 + (model.level === 2 ? 60 : 0)
                            y: index === 0 ? 0 : (parent.height - height) / 2

                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                hoverEnabled: true
                                onClicked: {
                                    if (mouse.button === Qt.RightButton) {
                                        rowMenu.popup()
                                        return
                                    }
                                    view.select(circle.motifId, circle.parentMotifId, model.level)
                                }
                                onDoubleClicked: {
                                    if (index !== 0 || mouse.button !== Qt.LeftButton)
                                        return
                                    CentralManager.showMetadataForMotif = false
                                    CentralManager.showHierarchyViewForMotif = -1
                                }
                                onEntered: {
                                    toolTip.pendingMotifId = circle.motifId
                                    toolTipDelay.restart()
                                }
                                onExited: {
                                    toolTipDelay.stop()
                                    toolTip.motifId = -1
                                }
                                onPositionChanged: {
                                    if (view.noBindings)
                                        return
                                    toolTip.x = mouse.x - 20
                                    toolTip.y = mouse.y + index * 60
                                }
                            }
                        }

                        Image {
                            objectName: "selectionArrow"
                            source: "qrc:///qml/images/motif_arrow_left.png"
                            width: 28
                            height: 28
                            x: circle.x + (circle.width + circle.width * circle.scale) / 2 + 10
                            y: circle.y + (circle.height - height) / 2
                            opacity: row.selected ? 0.8 : 0

                            Behavior on opacity {
                                NumberAnimation {}
                            }
                        }

                        Menu {
                            id: rowMenu

                            MenuItem {
                                objectName: "editItem"
                                text: qsTr("Edit")
                                enabled: CentralManager.canMutate
                                onTriggered: CentralManager.showPreferencesDialogForMotif = circle.motifId
                            }
                            MenuSeparator {}
                            MenuItem {
                                objectName: "deleteItem"
                                text: qsTr("Delete")
                                enabled: circle.motifId !== view.mainMotifId && CentralManager.canMutate
                                onTriggered: {
                                    if (view._showForOne === circle.motifId)
                                        view._showForOne = 0
                                    undoManager.deleteMotif(circle.motifId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    CircleMotifCanvasDropArea {
        id: dropArea

        parent: view
        anchors.fill: parent
        canvasContainer: column
    }

    GeneralMotifToolTip {
        id: toolTip

        property int pendingMotifId: -1

        objectName: "hierarchyToolTip"
        parent: view
        z: 100
    }

    Timer {
        id: toolTipDelay

        interval: 10
        onTriggered: toolTip.motifId = toolTip.pendingMotifId
    }
}
