import QtQuick 2.15
import Tessaro 1.4
import "../../../Components"
import "../../../Components/tooltips"
import "../../CircleMotif"

// One motif in the centre and every other motif around it, nearer the more their codings
// overlap; motifs with equal overlap share a ring. A click on a surrounding motif lists the
// passages where the two overlap.
Item {
    id: view

    property bool noBindings: false
    property int mainMotifId: CentralManager.showOverlapViewForMotifId
    property var _lastAngle: [0]
    property int _corner: 1
    property int _secondMotifId: -1
    property bool showNumberOfCodings: CentralManager.showNumberOfCodingsInMotifs
    property var partialAnswersPanel: null
    // The motifs whose ring is drawn (motif id -> true).
    property var _ringMotifs: ({})
    readonly property alias overlapModel: overlapModel
    readonly property alias circles: circles
    readonly property alias toolTip: toolTip
    readonly property color ringColor: "#21354e"

    // Where the circle of that row lies: its radii, its angle and its top left corner.
    function placement(row, overlaps, overlapFactor, circleWidth, circleHeight) {
        var angle = overlapModel.getAngleForOverlap(overlaps)
        _lastAngle[0] = angle % 360
        var r1 = (width / 2 - 2 * circleWidth) * (1 - overlapFactor) + circleWidth
        var r2 = (height / 2 - 2 * circleHeight) * (1 - overlapFactor) + circleHeight
        var theta = (row * angle + _lastAngle[0]) * Math.PI / 180
        return {
            r1: r1,
            r2: r2,
            x: r1 * Math.cos(theta) + width / 2 - circleWidth / 2,
            y: r2 * Math.sin(theta) + height / 2 - circleHeight / 2
        }
    }

    // One ring for the outermost circles and one for every factor at least 0.2 above the last
    // ring, walking from the least overlap to the most.
    function updateRings() {
        var threshold = -0.2
        var rings = {}
        for (var row = overlapModel.rowCount() - 1; row >= 0; --row) {
            var entry = overlapModel.get(row)
            if (entry.motifId === overlapModel.motifId)
                continue
            var factor = Number(entry.overlapFactor)
            if (threshold + 0.2 <= factor) {
                threshold = factor
                rings[entry.motifId] = true
            }
        }
        _ringMotifs = rings
    }

    function feedPanel() {
        if (noBindings || !partialAnswersPanel || CentralManager.showOverlapViewForMotifId <= 0)
            return
        partialAnswersPanel.resetModel()
        partialAnswersPanel.partialAnswers = tpjFile.partialAnswersForOverlapsBetweenMotifs(
                    mainMotifId, _secondMotifId > 0 ? _secondMotifId : mainMotifId)
    }

    function cornerOf(item) {
        var right = item.x >= width / 2
        var bottom = item.y >= height / 2
        if (right)
            return bottom ? 3 : 2
        return bottom ? 4 : 1
    }

    function placeToolTip(mouseX, mouseY) {
        if (noBindings)
            return
        var offset = toolTip.standardOffset
        toolTip.x = _corner === 1 || _corner === 4 ? mouseX + offset
                                                   : mouseX - offset - toolTip.width
        toolTip.y = _corner === 1 || _corner === 2 ? mouseY + offset
                                                   : mouseY - offset - toolTip.height
    }

    onMainMotifIdChanged: feedPanel()
    on_SecondMotifIdChanged: feedPanel()
    onPartialAnswersPanelChanged: feedPanel()
    Component.onCompleted: {
        updateRings()
        feedPanel()
    }

    MotifOverlapModel {
        id: overlapModel

        motifId: view.mainMotifId
        onNewAsyncResultComputed: view.updateRings()
        onRowsInserted: view.updateRings()
        onRowsRemoved: view.updateRings()
        onModelReset: view.updateRings()
    }

    CircleMotifCanvasDropArea {
        id: dropArea

        anchors.fill: parent
        canvasContainer: view
    }

    Repeater {
        id: circles

        model: overlapModel
        delegate: Loader {
            width: view.width
            height: view.height
            asynchronous: true
            sourceComponent: Component {
                Item {
                    id: slot

                    readonly property alias circle: circle
                    readonly property bool central: circle.motifId === overlapModel.motifId
                    readonly property var place: view.placement(index, model.overlaps,
                                                                model.overlapFactor, circle.width,
                                                                circle.height)
                    readonly property bool textDragOver: dropArea.containsTextDrag
                                                         && dropArea.level0MotifId === circle.motifId

                    Rectangle {
                        id: ring

                        objectName: "overlapRing" + circle.motifId
                        parent: view
                        visible: !slot.central && view._ringMotifs[circle.motifId] === true
                        x: (view.width - width) / 2
                        y: (view.height - height) / 2
                        width: 2 * slot.place.r1
                        height: 2 * slot.place.r2
                        radius: width / 2
                        color: "transparent"
                        border.width: 3
                        border.color: view.ringColor

                        Text {
                            readonly property real angle: -Math.PI / 2 - Math.PI / 12

                            objectName: "ringCount"
                            x: ring.width / 2 + slot.place.r1 * Math.cos(angle) - width
                            y: ring.height / 2 + slot.place.r2 * Math.sin(angle) - height
                            text: model.overlaps
                            textFormat: Text.PlainText
                            color: "#424668"
                        }
                    }

                    CircleParentMotif {
                        id: circle

                        objectName: "overlapCircle" + motifId
                        parent: view
                        level: 0
                        manualPosition: true
                        dataSource: model
                        showNumberOfCodings: view.showNumberOfCodings
                        hovered: mouseArea.containsMouse
                        underlineTitle: view._secondMotifId === motifId
                        background: slot.textDragOver ? "grey"
                                                      : (dataSource && dataSource.color !== undefined
                                                         ? dataSource.color : "#ffffff")
                        z: slot.textDragOver || hovered ? 2 : 1
                        x: slot.central ? (view.width - width) / 2 : slot.place.x
                        y: slot.central ? (view.height - height) / 2 : slot.place.y

                        MouseArea {
                            id: mouseArea

                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: {
                                view._corner = view.cornerOf(circle)
                                toolTip.overlap = model.overlaps
                                toolTip.motifId = circle.motifId
                                var point = mapToItem(view, mouseX, mouseY)
                                view.placeToolTip(point.x, point.y)
                            }
                            onPositionChanged: {
                                var point = mapToItem(view, mouse.x, mouse.y)
                                view.placeToolTip(point.x, point.y)
                            }
                            onExited: toolTip.motifId = -1
                            onClicked: view._secondMotifId = view._secondMotifId === circle.motifId
                                                             ? -1 : circle.motifId
                        }
                    }
                }
            }
        }
    }

    GeneralMotifToolTip {
        id: toolTip

        objectName: "overlapToolTip"
        z: 100
    }
}
