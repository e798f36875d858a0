import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Components"
import "CircleMotifCounts.js" as Counts

// One motif circle: its size, colours, title and coding count, the ring of a motif with
// children, the blinking halo of a new motif, its menu and what a drag needs of it.
Rectangle {
    id: circle

    property var dataSource
    property int level: 0
    property string type: "motif"
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property int parentMotifId: dataSource && dataSource.parentMotifId !== undefined
                                         ? dataSource.parentMotifId : 0
    readonly property string title: !dataSource || dataSource.title === undefined
                                    ? "" : (dataSource.title === "" ? qsTr("Untitled")
                                                                    : dataSource.title)
    property color background: dataSource && dataSource.color !== undefined ? dataSource.color
                                                                            : "#ffffff"
    readonly property real scaledR: Units.dp(25)
    property real canvasScale: 1.0
    readonly property real canvasX: dataSource && dataSource.x !== undefined ? dataSource.x : 0
    readonly property real canvasY: dataSource && dataSource.y !== undefined ? dataSource.y : 0
    property real canvasXAuto: 0
    property real canvasYAuto: 0
    property bool forceAutoPosition: false
    property bool manualPosition: false
    property bool isDragging: false
    property bool hovered: false
    property bool expanded: false
    property bool showContextMenu: false
    readonly property bool hasChildMotifs: dataSource !== undefined && dataSource !== null
                                           && dataSource.hasChildren === true
    property bool showNumberOfCodings: CentralManager.showNumberOfCodingsInMotifs
    readonly property int highlightsCount: dataSource && dataSource.highlightsCount !== undefined
                                           ? dataSource.highlightsCount : 0
    property string codingText: ""
    property bool underlineTitle: false
    // The path of this circle's children, set by the delegates; the hit test searches it.
    property Item circlePath: null
    // Whether this circle is being dragged over the drop areas.
    property bool dragActive: false
    property bool haloOn: false
    // The circle's menu, made when it is first opened: a canvas has many circles.
    property Menu _menu: null
    readonly property bool haloBlinking: haloTimer.running
    readonly property bool titleHighlighted: hovered || level === 0
    readonly property real borderWidth: Units.dp(2)

    function updateCodingText() {
        var own = tpjFile.highlightsCountForMotif(motifId)
        var total = tpjFile.highlightsCountForMotifWithChildren(motifId)
        codingText = own !== total ? "%1 (%2)".arg(highlightsCount).arg(total)
                                   : "%1".arg(highlightsCount)
    }

    // Drops the circle where it is being dragged; the drop areas handle it.
    function dropDrag() {
        return Drag.drop()
    }

    function openContextMenu() {
        showContextMenu = true
        if (_menu === null)
            _menu = menuComponent.createObject(circle)
        _menu.popup()
    }

    width: 2 * scaledR
    height: width
    radius: width / 2
    scale: dataSource && dataSource.scale !== undefined ? dataSource.scale : 1.0
    transformOrigin: Item.Center
    z: hovered ? 4 : 0
    border.width: borderWidth
    border.color: Qt.darker(background, 2)
    gradient: Gradient {
        GradientStop { position: 0.0; color: circle.background }
        GradientStop { position: 1.0; color: Qt.darker(circle.background, 1.5) }
    }

    Drag.active: dragActive
    Drag.keys: ["circle", "motif"]
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2

    states: State {
        name: "destroyed"
    }

    onHighlightsCountChanged: updateCodingText()
    onMotifIdChanged: updateCodingText()
    Component.onCompleted: {
        updateCodingText()
        if (motifId > 0 && CentralManager.showPreferencesDialogForMotif === motifId)
            haloTimer.start()
    }

    Connections {
        target: CentralManager

        function onNotifyMotifUpdated() {
            circle.updateCodingText()
        }
        function onNotifyHighlightsCountChanged() {
            circle.updateCodingText()
        }
        function onShowPreferencesDialogForMotifChanged() {
            if (CentralManager.showPreferencesDialogForMotif === -1 && haloTimer.running)
                haloStopTimer.start()
        }
    }

    // A count that changes on the row itself (a reload of the counts) tells every circle, once
    // per burst; a row handed to a circle that is being set up tells nobody.
    Connections {
        target: circle.dataSource !== undefined && circle.dataSource !== null
                && circle.dataSource.objectName !== undefined ? circle.dataSource : null
        ignoreUnknownSignals: true

        function onHighlightsCountChanged() {
            Qt.callLater(Counts.notifyCountsChanged, CentralManager)
        }
    }

    Connections {
        target: tpjFile

        function onNewMotifAdded(newMotifId) {
            if (newMotifId === circle.motifId)
                haloTimer.start()
        }
    }

    Timer {
        id: haloTimer

        interval: 750
        repeat: true
        onTriggered: circle.haloOn = !circle.haloOn
    }

    Timer {
        id: haloStopTimer

        interval: 5000
        onTriggered: {
            haloTimer.stop()
            circle.haloOn = false
        }
    }

    // The ring of a motif with children, and the halo.
    Rectangle {
        id: ring

        anchors.fill: parent
        anchors.margins: 1.5 * circle.borderWidth
        radius: width / 2
        color: "transparent"
        border.width: Units.dp(0.6)
        border.color: Qt.darker(circle.background, 1.7)
        opacity: circle.hasChildMotifs || circle.haloOn ? 1 : 0

        Behavior on opacity {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: Units.dp(2)
            radius: width / 2
            color: "transparent"
            border.width: Units.dp(3)
            border.color: "white"
            opacity: circle.level === 0 ? 0.5 : 0.7
        }
    }

    Rectangle {
        id: titleBackground

        anchors.fill: titleText
        anchors.margins: -1
        radius: 4
        color: "black"
        opacity: circle.titleHighlighted ? 0.7 : 0.2
    }

    Text {
        id: titleText

        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - height) / 2 - (circle.showNumberOfCodings ? height / 3 : 0)
        text: circle.title
        textFormat: Text.PlainText
        color: "white"
        font.underline: circle.underlineTitle
        opacity: circle.titleHighlighted ? 1.0 : 0.6

        Behavior on y {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }
    }

    Rectangle {
        anchors.fill: codingLabel
        anchors.leftMargin: -Units.dp(2)
        anchors.rightMargin: -Units.dp(2)
        radius: Units.dp(5)
        color: "black"
        visible: circle.showNumberOfCodings
        opacity: titleBackground.opacity
    }

    Text {
        id: codingLabel

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: titleText.bottom
        visible: circle.showNumberOfCodings
        text: circle.codingText
        textFormat: Text.PlainText
        color: "white"
        opacity: titleText.opacity
    }

    Component {
        id: menuComponent

        Menu {
            id: circleMenu

            onAboutToHide: circle.showContextMenu = false

            MenuItem {
                text: qsTr("Overview")
                onTriggered: CentralManager.showHierarchyViewForMotif = circle.motifId
            }
            MenuItem {
                text: qsTr("Overlap")
                onTriggered: CentralManager.showOverlapViewForMotifId = circle.motifId
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Edit")
                enabled: CentralManager.canMutate
                onTriggered: CentralManager.showPreferencesDialogForMotif = circle.motifId
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Merge")
                enabled: CentralManager.canMutate
                onTriggered: CentralManager.showMergeDialogForMotifId = circle.motifId
            }
            MenuItem {
                text: qsTr("Duplicate")
                enabled: CentralManager.canMutate
                onTriggered: undoManager.duplicateMotif(circle.motifId)
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Delete")
                enabled: CentralManager.canMutate
                onTriggered: undoManager.deleteMotif(circle.motifId)
            }
        }
    }
}
