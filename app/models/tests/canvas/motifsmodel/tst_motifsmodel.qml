import QtQuick 2.15
import QtTest 1.15
import Tessaro 1.4
import "qrc:/qml/Components"
import "qrc:/qml/Motif/Models"

TestCase {
    name: "MotifsModel"

    MotifsModel {
        id: motifs
    }

    function initTestCase() {
        motifRows.attachTester(motifs)
    }

    function init() {
        CentralManager.setMotifAutoArrangeMode(true, MotifProxyModel.NoSort)
        motifs.manualSortOrder = []
        motifRows.setMotifs([])
        motifRows.setMotifs([1, 2, 3, 4])
        tryCompare(motifs, "manualSortOrder", [1, 2, 3, 4])
    }

    function test_orderFollowsRows() {
        motifs.manualSortOrder = [4, 3, 2, 1]
        motifRows.addMotif(9)
        // Not before the 100 ms have passed.
        compare(motifs.manualSortOrder, [4, 3, 2, 1])
        tryCompare(motifs, "manualSortOrder", [4, 3, 2, 1, 9])
        motifRows.deleteMotif(3)
        tryCompare(motifs, "manualSortOrder", [4, 2, 1, 9])
        compare(motifs.currentSortOrder(), [4, 2, 1, 9])
        motifRows.setMotifs([7, 2])
        tryCompare(motifs, "manualSortOrder", [2, 7])
    }

    function test_rearrange_data() {
        // Four motifs: the fourth's auto position is (560, 420).
        return [
            { tag: "right of the fourth", x: 580, y: 420, order: [2, 3, 4, 1] },
            { tag: "left of the fourth", x: 540, y: 420, order: [2, 3, 1, 4] },
            { tag: "own place", x: 140, y: 105, order: [1, 2, 3, 4] },
        ]
    }

    function test_rearrange(data) {
        CentralManager.rearrangeInManualSortRequested(1, data.x, data.y)
        compare(motifs.manualSortOrder, data.order)
        compare(motifs.currentSortOrder(), data.order)
    }

    function test_unknownMotifChangesNothing() {
        CentralManager.rearrangeInManualSortRequested(42, 560, 420)
        compare(motifs.manualSortOrder, [1, 2, 3, 4])
    }
}
