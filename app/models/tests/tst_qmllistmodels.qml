import QtQuick 2.15
import QtTest 1.15
import Tessaro 1.4

Item {
    id: root

    width: 200
    height: 300

    VariantListModel {
        id: variants
    }

    MotifProxyModel {
        id: motifs

        sortType: MotifProxyModel.ByTitleDescending
    }

    MotifComboBoxModel {
        id: combo

        dummyEntryText: "-- Not Assigned --"
    }

    ListView {
        id: view

        anchors.fill: parent
        model: variants
        delegate: Text {
            width: view.width
            height: 20
            text: modelData
        }
    }

    TestCase {
        name: "ListModelTypes"
        when: windowShown

        function delegates() {
            var items = []
            for (var i = 0; i < view.count; ++i)
                items.push(view.itemAtIndex(i))
            return items
        }

        function test_delegatesSurviveAnEqualLengthAssignment() {
            variants.items = [1, 2, 3]
            compare(view.count, 3)
            var before = delegates()
            verify(before[0] !== null && before[2] !== null)

            variants.items = [4, 5, 6]
            var after = delegates()
            for (var i = 0; i < 3; ++i)
                verify(after[i] === before[i], "delegate " + i + " was replaced")
            compare(after[1].text, "5")

            // A shorter list keeps the first delegate and refreshes its value.
            variants.items = [7]
            compare(view.count, 1)
            verify(view.itemAtIndex(0) === before[0])
            compare(view.itemAtIndex(0).text, "7")
        }

        function test_enumerations() {
            verify(TessaroQML.MotifOrderManual === TessaroQML.MotifOrderNone)
            compare(TessaroQML.MotifOrderByTitle, 260)
            compare(TessaroQML.MotifOrderByTimestamp, 262)
            compare(TessaroQML.MotifOrderByNumberOfHighlights, 266)
            compare(TessaroQML.MetadataKeyOrderNone, 0)
            compare(TessaroQML.MetadataKeyOrderByName, 1)
            compare(TessaroQML.OrderAscending, Qt.AscendingOrder)
            compare(TessaroQML.OrderDescending, Qt.DescendingOrder)
        }

        function test_motifTypes() {
            compare(motifs.count, 2)
            compare(motifs.get(0).title, "b")
            compare(motifs.currentSortOrder(), [2, 1])
            motifs.sortType = MotifProxyModel.NoSort
            motifs.manualSortOrder = [1, 2]
            motifs.manualSort = true
            compare(motifs.currentSortOrder(), [1, 2])
            motifs.parentMotifId = 1
            compare(motifs.count, 1)

            compare(combo.rowCount(), 4)
            compare(combo.get(0).title, "-- Not Assigned --")
            compare(combo.get(1).title, "a")
            compare(combo.getMotifId(3), 3)
            compare(combo.findIndex(2), 2)
            compare(combo.getMotifId(0), -1)
        }
    }
}
