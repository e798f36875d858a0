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
    // The motif's own colour; hosts that turn the circle grey go back to it.
    readonly property color motifColor: dataSource && dataSource.color !== undefined
                                        ? dataSource.color : "#ffffff"
    property color background: motifColor
    readonly property real scaledR: Units.dp(25)
    // The motif's scale (its share of the codings): the item scales about its centre.
    property real motifScale: dataSource && dataSource.scale !== undefined ? dataSource.scale : 1.0
    // Whether the scale sizes the circle and its parts instead of transforming the item: drawn
    // the same, but a canvas of many circles then draws in far fewer batches. The item is then
    // 2 × scaledR × motifScale square.
    property bool scaleBySize: false
    readonly property real sizeScale: scaleBySize ? motifScale : 1.0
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
    // Kept up to date while the count is shown.
    property string codingText: ""
    property bool underlineTitle: false
    // The path of this circle's children, set by the delegates; the hit test searches it.
    property Item circlePath: null
    // Whether this circle is being dragged over the drop areas.
    property bool dragActive: false
    // The keys the circle's drag carries. (The drop area sets the state "destroyed" once it has
    // handled a drop of the circle.)
    property var dragKeys: ["circle", "motif"]
    property bool haloOn: false
    // The circle's menu, made when it is first opened: a canvas has many circles.
    property Menu _menu: null
    // The halo's timers, made when the halo first blinks; the ring, made when first shown.
    property QtObject _halo: null
    property Item _ring: null
    // The coding count and the notices that keep it, made when the count is first shown.
    property Item _codings: null
    readonly property bool haloBlinking: _halo !== null && _halo.blinking
    readonly property bool titleHighlighted: hovered || level === 0
    readonly property real borderWidth: Units.dp(2)
    readonly property bool _ringWanted: hasChildMotifs || haloOn
    // Whether the circle has been set up: parts made later fade in.
    property bool _completed: false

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

    function startHalo() {
        if (_halo === null)
            _halo = haloComponent.createObject(circle)
        _halo.start()
    }

    // Makes the ring when it is first wanted; one made while the circle is being set up shows at
    // once, a later one fades in.
    function _showRing() {
        if (_ring !== null || !_ringWanted)
            return
        var made = circle._completed
        _ring = ringComponent.createObject(circle, made ? { opacity: 0 } : {})
        if (made)
            _ring.opacity = Qt.binding(function () { return circle._ringWanted ? 1 : 0 })
    }

    function _showCodings() {
        if (showNumberOfCodings && _codings === null)
            _codings = codingsComponent.createObject(circle)
    }

    // The left edge of a text of this width centred on the circle, as a centring anchor places
    // it on the unscaled circle (odd whole widths round up), then scaled. The texts scale as
    // items: their glyphs stay those of the unscaled circle.
    function _centred(width) {
        var half = Math.floor(width) % 2 === 1 ? (width + 1) / 2 : width / 2
        var size = 2 * scaledR
        var centre = Math.floor(size) % 2 === 1 ? (size + 1) / 2 : size / 2
        return sizeScale * (centre - half)
    }

    width: 2 * scaledR * sizeScale
    height: width
    radius: width / 2
    scale: scaleBySize ? 1.0 : motifScale
    transformOrigin: Item.Center
    z: hovered ? 4 : 0
    border.width: borderWidth * sizeScale
    border.color: Qt.darker(background, 2)
    gradient: Gradient {
        GradientStop { position: 0.0; color: circle.background }
        GradientStop { position: 1.0; color: Qt.darker(circle.background, 1.5) }
    }

    // The drag's keys and hot spot are given when a drag starts: most circles never move.
    onDragActiveChanged: {
        if (dragActive) {
            Drag.keys = dragKeys
            Drag.hotSpot = Qt.point(width / 2, height / 2)
        }
        Drag.active = dragActive
    }

    on_RingWantedChanged: _showRing()
    onShowNumberOfCodingsChanged: _showCodings()
    Component.onCompleted: {
        _showRing()
        _showCodings()
        _completed = true
        if (motifId > 0 && CentralManager.showPreferencesDialogForMotif === motifId)
            startHalo()
    }

    Connections {
        target: tpjFile

        function onNewMotifAdded(newMotifId) {
            if (newMotifId === circle.motifId)
                circle.startHalo()
        }
    }

    Component {
        id: haloComponent

        // Blinks the halo; stops 5 s after the preferences dialog of the new motif closes.
        QtObject {
            id: halo

            readonly property bool blinking: blinkTimer.running

            function start() {
                blinkTimer.start()
            }

            property Timer blinkTimer: Timer {
                interval: 750
                repeat: true
                onTriggered: circle.haloOn = !circle.haloOn
            }
            property Timer stopTimer: Timer {
                interval: 5000
                onTriggered: {
                    halo.blinkTimer.stop()
                    circle.haloOn = false
                }
            }
            property Connections preferences: Connections {
                target: CentralManager

                function onShowPreferencesDialogForMotifChanged() {
                    if (CentralManager.showPreferencesDialogForMotif === -1
                            && halo.blinkTimer.running)
                        halo.stopTimer.start()
                }
            }
        }
    }

    // The ring of a motif with children, and the halo, under the title. Colours carry the
    // opacities, so that the circle's rectangles draw in one batch.
    Component {
        id: ringComponent

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1.5 * circle.borderWidth * circle.sizeScale
            radius: width / 2
            color: "transparent"
            border.width: Units.dp(0.6) * circle.sizeScale
            border.color: Qt.darker(circle.background, 1.7)
            opacity: circle._ringWanted ? 1 : 0

            Behavior on opacity {
                enabled: CentralManager.animationsOn
                NumberAnimation { duration: 200 }
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: Units.dp(2) * circle.sizeScale
                radius: width / 2
                color: "transparent"
                border.width: Units.dp(3) * circle.sizeScale
                border.color: Qt.rgba(1, 1, 1, circle.level === 0 ? 0.5 : 0.7)
            }
        }
    }

    Rectangle {
        id: titleBackground

        z: 1
        x: titleText.x - circle.sizeScale
        y: titleText.y - circle.sizeScale
        width: (titleText.width + 2) * circle.sizeScale
        height: (titleText.height + 2) * circle.sizeScale
        radius: 4 * circle.sizeScale
        color: Qt.rgba(0, 0, 0, circle.titleHighlighted ? 0.7 : 0.2)
    }

    Text {
        id: titleText

        z: 1
        x: circle._centred(width)
        y: circle.sizeScale * (circle.scaledR - height / 2
                               - (circle.showNumberOfCodings ? height / 3 : 0))
        transformOrigin: Item.TopLeft
        scale: circle.sizeScale
        text: circle.title
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, circle.titleHighlighted ? 1.0 : 0.6)
        font.underline: circle.underlineTitle

        Behavior on y {
            enabled: CentralManager.animationsOn
            NumberAnimation { duration: 200 }
        }
    }

    // The coding count under the title, and what keeps it up to date. Only circles that show
    // counts need the notice that counts changed, so only they send it.
    Component {
        id: codingsComponent

        Item {
            anchors.fill: parent
            z: 1
            visible: circle.showNumberOfCodings

            Component.onCompleted: circle.updateCodingText()

            Connections {
                target: CentralManager

                function onNotifyMotifUpdated() {
                    circle.updateCodingText()
                }
                function onNotifyHighlightsCountChanged() {
                    circle.updateCodingText()
                }
            }

            Connections {
                target: circle

                function onMotifIdChanged() {
                    circle.updateCodingText()
                }
                function onHighlightsCountChanged() {
                    circle.updateCodingText()
                }
                function onShowNumberOfCodingsChanged() {
                    if (circle.showNumberOfCodings)
                        circle.updateCodingText()
                }
            }

            // A count that changes on the row itself (a reload of the counts) tells every
            // circle, once per burst; a row handed to a circle being set up tells nobody.
            Connections {
                target: circle.dataSource !== undefined && circle.dataSource !== null
                        && circle.dataSource.objectName !== undefined ? circle.dataSource : null
                ignoreUnknownSignals: true

                function onHighlightsCountChanged() {
                    Qt.callLater(Counts.notifyCountsChanged, CentralManager)
                }
            }

            Rectangle {
                x: codingLabel.x - Units.dp(2) * circle.sizeScale
                y: codingLabel.y
                width: (codingLabel.width + Units.dp(4)) * circle.sizeScale
                height: codingLabel.height * circle.sizeScale
                radius: Units.dp(5) * circle.sizeScale
                color: titleBackground.color
            }

            Text {
                id: codingLabel

                x: circle._centred(width)
                y: titleText.y + titleText.height * circle.sizeScale
                transformOrigin: Item.TopLeft
                scale: circle.sizeScale
                text: circle.codingText
                textFormat: Text.PlainText
                color: titleText.color
            }
        }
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
