import QtQuick 2.15
import QtQuick.Window 2.15
import Tessaro 1.4
import "."
import "../Motif/CircleMotif"
import "../Motif/Views/Hierarchy"
import "../Motif/Views/Overlap"

// Renders the report's pictures into outputFolder, one step at a time: ten pictures of the motif
// canvas in five orders without and with coding numbers (steps 1 to 10), then the hierarchy view
// of every motif with children and the overlap view of every motif with overlaps, each without
// and with numbers. Each step ends when its grab has been saved.
Item {
    id: generator

    property string outputFolder: ""
    property int step: 0
    property bool cancelled: false
    readonly property int mainCanvasSteps: 10
    // Read once, when the generator is made.
    property var hierarchyMotifs: []
    property var motifsWithOverlaps: []
    readonly property int totalSteps: mainCanvasSteps + hierarchyMotifs.length
                                      + motifsWithOverlaps.length
    readonly property bool isDoingHierarchies: hierarchyMotifs.length > 0
                                               && step > mainCanvasSteps
                                               && step <= mainCanvasSteps + hierarchyMotifs.length
    readonly property bool isDoingOverlaps: step > mainCanvasSteps + hierarchyMotifs.length
                                            && step <= totalSteps
    // The canvas pictures by step: file name, sort type (-1: the canvas's own), numbers, and
    // whether the positions are the automatic ones.
    readonly property var canvasImages: [
        { file: "main_canvas_default.png", order: -1, numbers: false },
        { file: "main_canvas_default_num.png", order: -1, numbers: true },
        { file: "main_canvas_alpha_asc.png", order: MotifProxyModel.ByTitleAscending, numbers: false },
        { file: "main_canvas_alpha_asc_num.png", order: MotifProxyModel.ByTitleAscending, numbers: true },
        { file: "main_canvas_alpha_desc.png", order: MotifProxyModel.ByTitleDescending, numbers: false },
        { file: "main_canvas_alpha_desc_num.png", order: MotifProxyModel.ByTitleDescending, numbers: true },
        { file: "main_canvas_time_asc.png", order: MotifProxyModel.ByTimestampAscending, numbers: false },
        { file: "main_canvas_time_asc_num.png", order: MotifProxyModel.ByTimestampAscending, numbers: true },
        { file: "main_canvas_time_desc.png", order: MotifProxyModel.ByTimestampDescending, numbers: false },
        { file: "main_canvas_time_desc_num.png", order: MotifProxyModel.ByTimestampDescending, numbers: true }
    ]
    property MotifProxyModel motifIdsModel: MotifProxyModel {
        sortType: CentralManager.motifsOrderField
    }

    signal progress(int percent, string status)
    signal completed(bool cancelled)

    width: 2000
    height: 1200
    // Drawn far outside the window rather than hidden: the scene graph keeps the nodes of hidden
    // items as they were, so their grabs would not show the latest changes.
    x: -100000
    y: -100000

    function cancel() {
        cancelled = true
        step = 0
        CentralManager.animationsOn = true
        completed(true)
    }

    function outputFilePath(fileName) {
        return outputFolder + "/" + fileName
    }

    // Grabs the item into the file, then runs the callback; an item that cannot be grabbed is
    // skipped at once.
    function grabItem(item, filePath, callback, label) {
        if (cancelled)
            return
        var started = item.grabToImage(function (result) {
            if (!generator.cancelled)
                appHelper.saveGrabbedItem(result, filePath)
            callback()
        })
        if (!started) {
            console.debug("ReportPixmapGenerator: could not grab", label)
            callback()
        }
    }

    Component.onCompleted: {
        hierarchyMotifs = CentralManager.generateHierarchyViews
                ? tpjFile.motifIdsForMotifsWithChildren() : []
        motifsWithOverlaps = CentralManager.generateOverlapViews
                ? tpjFile.motifIdsForMotifsWithOverlaps() : []
    }

    onOutputFolderChanged: if (outputFolder !== "") appHelper.createPath(outputFolder)

    onStepChanged: {
        var running = step >= 1 && step <= totalSteps
        if (CentralManager.animationsOn === running)
            CentralManager.animationsOn = !running
        if (step > totalSteps) {
            step = 0
            completed(cancelled)
            return
        }
        if (step % 10 === 0)
            gc()
        if (step > 0) {
            var status = step <= mainCanvasSteps ? qsTr("Generating main canvas views...")
                       : isDoingHierarchies ? qsTr("Generating hierarchy views...")
                                            : qsTr("Generating overlap views...")
            progress(Math.round(step / totalSteps * 100), status)
        }
    }

    Loader {
        id: canvasLoader

        objectName: "reportCanvasLoader"
        active: generator.step >= 1 && generator.step <= generator.mainCanvasSteps
        sourceComponent: canvasComponent
    }
    Loader {
        id: hierarchyLoader

        objectName: "reportHierarchyLoader"
        active: generator.isDoingHierarchies
        sourceComponent: hierarchyComponent
    }
    Loader {
        id: overlapLoader

        objectName: "reportOverlapLoader"
        active: generator.isDoingOverlaps
        sourceComponent: overlapComponent
    }

    Component {
        id: canvasComponent

        Item {
            id: surface

            readonly property real margin: 20
            readonly property real canvasScale: 2.5
            property bool showNumbers: false
            property int created: 0
            property int grabbedStep: 0

            width: 2000
            height: 2000

            // A grab shows what the last frame synchronised, so it waits for a frame with the
            // circles as they are now.
            function grabCurrent() {
                var window = surface.Window.window
                if (!window) {
                    grabNow()
                    return
                }
                frameWait.target = window
                window.update()
            }

            // A step is grabbed once, however many frames or timers ask for it: a second grab
            // would advance twice and leave the next picture out.
            function grabNow() {
                if (grabbedStep === generator.step)
                    return
                grabbedStep = generator.step
                var image = generator.canvasImages[generator.step - 1]
                generator.grabItem(surface, generator.outputFilePath(image.file), next, image.file)
            }

            Connections {
                id: frameWait

                target: null
                ignoreUnknownSignals: true

                function onFrameSwapped() {
                    frameWait.target = null
                    surface.grabNow()
                }
            }

            function next() {
                if (generator.step >= generator.mainCanvasSteps) {
                    generator.step += 1
                    return
                }
                var image = generator.canvasImages[generator.step]
                generator.motifIdsModel.sortType = image.order < 0 ? CentralManager.motifsOrderField
                                                                   : image.order
                showNumbers = image.numbers
                generator.step += 1
                if (!generator.cancelled)
                    grabTimer.restart()
            }

            Timer {
                id: grabTimer

                interval: 0
                onTriggered: surface.grabCurrent()
            }

            // The canvas's own base area, enlarged from the top left corner.
            Item {
                id: content

                x: surface.margin
                y: surface.margin
                width: CentralManager.canvasBaseWidth
                height: CentralManager.canvasBaseHeight
                scale: surface.canvasScale
                transformOrigin: Item.TopLeft

                CircleMotifCanvasMouseArea {
                    id: canvasMouse

                    anchors.fill: parent
                    canvasContainer: content
                    dropArea: canvasDrop
                }
                CircleMotifCanvasDropArea {
                    id: canvasDrop

                    anchors.fill: parent
                    canvasContainer: content
                    mouseArea: canvasMouse
                }
                Repeater {
                    id: circles

                    model: generator.motifIdsModel
                    onItemAdded: {
                        surface.created += 1
                        if (surface.created === count)
                            grabTimer.restart()
                    }
                    delegate: CircleMotifLevel0Delegate {
                        width: content.width
                        height: content.height
                        dataSource: model
                        canvasScale: surface.canvasScale
                        autoposition: CentralManager.getAutoposition(index, circles.count)
                        forceAutoPosition: generator.step >= 3
                        showNumberOfCodings: surface.showNumbers
                        mouseArea: canvasMouse
                        dropArea: canvasDrop
                    }
                }
                Component.onCompleted: if (circles.count === 0) grabTimer.restart()
            }
        }
    }

    Component {
        id: hierarchyComponent

        Item {
            id: container

            property int index: 0
            readonly property int motifId: generator.hierarchyMotifs[index]

            width: 2000
            height: 2000

            function grabPair() {
                generator.grabItem(container, generator.outputFilePath("hierarchy_" + motifId + ".png"),
                                   function () {
                                       view.showNumberOfCodings = true
                                       numbersTimer.restart()
                                   }, "hierarchy " + motifId)
            }

            function next() {
                if (index < generator.hierarchyMotifs.length - 1)
                    index += 1
                generator.step += 1
                view.showNumberOfCodings = false
                if (!generator.cancelled && generator.isDoingHierarchies)
                    plainTimer.restart()
            }

            MotifHierarchyView {
                id: view

                anchors.fill: parent
                anchors.margins: 50
                noBindings: true
                canvasScale: 2.5
                mainMotifId: container.motifId
                showNumberOfCodings: false
            }
            Timer {
                id: plainTimer

                interval: 60
                running: true
                onTriggered: container.grabPair()
            }
            Timer {
                id: numbersTimer

                interval: 60
                onTriggered: generator.grabItem(
                                 container,
                                 generator.outputFilePath("hierarchy_" + container.motifId + "_num.png"),
                                 container.next, "hierarchy numbers " + container.motifId)
            }
        }
    }

    Component {
        id: overlapComponent

        Item {
            id: container

            property int index: 0
            readonly property int motifId: generator.motifsWithOverlaps[index]

            width: 1000
            height: 1000

            function grabPair() {
                generator.grabItem(container, generator.outputFilePath("overlap_" + motifId + ".png"),
                                   function () {
                                       view.showNumberOfCodings = true
                                       numbersTimer.restart()
                                   }, "overlap " + motifId)
            }

            function next() {
                if (index < generator.motifsWithOverlaps.length - 1)
                    index += 1
                generator.step += 1
                view.showNumberOfCodings = false
                if (!generator.cancelled && generator.isDoingOverlaps)
                    plainTimer.restart()
            }

            onMotifIdChanged: view._lastAngle = [0]

            MotifOverlapView {
                id: view

                anchors.fill: parent
                noBindings: true
                mainMotifId: container.motifId
                showNumberOfCodings: false
            }
            Timer {
                id: plainTimer

                interval: 60
                running: true
                onTriggered: container.grabPair()
            }
            Timer {
                id: numbersTimer

                interval: 60
                onTriggered: generator.grabItem(
                                 container,
                                 generator.outputFilePath("overlap_" + container.motifId + "_num.png"),
                                 container.next, "overlap numbers " + container.motifId)
            }
        }
    }
}
