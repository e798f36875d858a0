import QtQuick 2.15
import QtTest 1.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"
import "qrc:/qml/Motif/CircleMotif"

// The canvas hosted as the main screen places it: the level-0 layer over the motifs model.
Item {
    id: host

    width: 700
    height: 525

    Rectangle {
        anchors.fill: parent
        color: "#303030"
    }

    Item {
        id: container

        anchors.fill: parent

        Repeater {
            id: level0

            model: MotifsModel {
                id: motifs
            }
            delegate: CircleMotifLevel0Delegate {
                width: container.width
                height: container.height
                dataSource: model
                autoposition: index < motifs.count ? CentralManager.getAutoposition(index, motifs.count)
                                                  : { x: 0, y: 0 }
            }
        }
    }

    TestCase {
        name: "CanvasDrawing"
        when: windowShown

        function init() {
            CentralManager.canvasBaseScale = 1.0
            CentralManager.showNumberOfCodingsInMotifs = true
            CentralManager.setMotifAutoArrangeMode(false, MotifProxyModel.NoSort)
            motifRows.setMotifs(4)
            tryCompare(level0, "count", 4)
            waitForRendering(host)
        }

        function cleanup() {
            CentralManager.animationsOn = false
        }

        function save(name) {
            var image = grabImage(host)
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name)
            return image
        }

        function test_freeLayout() {
            for (var i = 0; i < level0.count; ++i) {
                var circle = level0.itemAt(i).circle
                var row = motifs.get(i)
                compare(circle.x + circle.width / 2, row.x)
                compare(circle.y + circle.height / 2, row.y)
            }
            var first = level0.itemAt(0).circle
            // The own count shows the row's role (no codings here), the total the session's.
            compare(first.codingText, "0 (5)")
            compare(level0.itemAt(1).circle.codingText, "0")
            var image = save("canvas-free.png")
            // The red fill left of the title, inside the scaled circle.
            var pixel = image.pixel(motifs.get(0).x - 0.6 * first.scaledR * first.scale,
                                    motifs.get(0).y)
            verify(pixel.r > 0.7 && pixel.g < 0.3, "fill " + pixel)
        }

        function test_autoArranged() {
            motifRows.setMotifs(13)
            tryCompare(level0, "count", 13)
            CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.ByTitle)
            waitForRendering(host)
            for (var i = 0; i < 13; ++i) {
                var circle = level0.itemAt(i).circle
                var position = CentralManager.getAutoposition(i, 13)
                fuzzyCompare(circle.x + circle.width / 2, position.x, 0.01)
                fuzzyCompare(circle.y + circle.height / 2, position.y, 0.01)
            }
            save("canvas-auto-13.png")
        }

        // Circles move at once while animations are off, and glide while they are on.
        function test_positionsAnimateOnlyWhenAnimationsAreOn() {
            var delegate = level0.itemAt(0)
            var circle = delegate.circle
            var free = circle.x
            function arranged() {
                return delegate.autoposition.x * CentralManager.canvasBaseScale - circle.width / 2
            }
            CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.NoSort)
            verify(Math.abs(arranged() - free) > 5, "the arranged place differs")
            compare(circle.x, arranged())
            CentralManager.animationsOn = true
            CentralManager.setMotifAutoArrangeMode(false, MotifProxyModel.NoSort)
            verify(circle.x !== free, "under way")
            tryCompare(circle, "x", free, 5000)
            CentralManager.animationsOn = false
            CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.NoSort)
            compare(circle.x, arranged())
        }
    }
}
