import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The properties overview over the real session: shares, the palette, the motif mode and its
// refresh.
TestCase {
    id: test

    name: "MetadataOverview"
    when: windowShown
    readonly property var panel: panelLoader.item

    Window {
        id: hostWindow

        width: 520
        height: 760
        visible: true

        Rectangle {
            id: host

            anchors.fill: parent
            color: "#1d1b19"

            Loader {
                id: panelLoader

                anchors.fill: parent
                source: "qrc:/qml/metadata/MetadataSummaryPanel.qml"
            }
        }
    }

    function settled() {
        compare(projectProbe.invariantBreaches(), "")
    }

    function summary(name) {
        var list = findChild(panel, "keyList")
        for (var i = 0; i < list.count; ++i) {
            var item = list.itemAtIndex(i)
            if (item && item.objectName === "keySummary_" + name)
                return item
        }
        return null
    }

    function lineTexts(name) {
        var texts = []
        var item = summary(name)
        for (var i = 0; item && findChild(item, "valueLine_" + i); ++i)
            texts.push(findChild(findChild(item, "valueLine_" + i), "valueText").text)
        return texts
    }

    // The colour of the left edge of the gauge frame of that row (its colour, darker), taken from
    // the window's picture with the row scrolled into view. Row 0 of a key may have no links and
    // so no segment and no fill; its frame is drawn all the same.
    function frameColour(name, index) {
        var list = findChild(panel, "keyList")
        var gauge = findChild(findChild(summary(name), "valueLine_" + index), "gauge")
        var inList = gauge.mapToItem(list.contentItem, 0, 0)
        list.contentY = Math.max(0, inList.y - list.height / 2)
        waitForRendering(host)
        var point = gauge.mapToItem(host, 0, gauge.height / 2)
        return grabImage(host).pixel(Math.floor(point.x), Math.round(point.y))
    }

    function initTestCase() {
        CentralManager.darkTheme = true
        CentralManager.canMutate = true
        CentralManager.showMetadataForMotif = false
        hostWindow.requestActivate()
        tryVerify(function () { return hostWindow.active })
        // One source of three holds "red".
        undoManager.addMetadataKeyAndValue("Colour", "red", 1)
        settled()
        panel.refresh()
        tryVerify(function () { return summary("Colour") !== null })
    }

    function test_1_shares() {
        var line = findChild(summary("Colour"), "valueLine_0")
        compare(findChild(line, "percent").text, "33%")
        compare(findChild(line, "valueText").text, "red: 1")
        var rest = findChild(summary("Colour"), "valueLine_1")
        compare(findChild(rest, "percent").text, "67%")
        // The bar's segments follow "keyFactor".
        var bar = findChild(summary("Colour"), "bar")
        fuzzyCompare(findChild(bar, "segment_0").width, bar.width / 3, 1)
        if (screenshotFolder !== "") {
            waitForRendering(host)
            grabImage(host).save(screenshotFolder + "/metadata-overview.png")
        }
    }

    function test_2_paletteRepeatsAfter25() {
        // A multiple-choice key whose 26 new values source 1 holds: more than 25 rows.
        for (var i = 0; i < 26; ++i)
            undoManager.addMetadataKeyAndValue("Property 2", "m" + i, 1)
        settled()
        panel.refresh()
        tryVerify(function () { return lineTexts("Property 2").length > 26 })
        var first = frameColour("Property 2", 0)
        // The first palette colour, "#0069b7", darker.
        compare(String(first), "#00467a")
        verify(!Qt.colorEqual(frameColour("Property 2", 1), first))
        var twentySixth = frameColour("Property 2", 25)
        verify(Qt.colorEqual(twentySixth, first), String(twentySixth))
        verify(!Qt.colorEqual(frameColour("Property 2", 26), first))
        findChild(panel, "keyList").contentY = 0
    }

    function test_3_motifMode() {
        verify(findChild(panel, "closeButton").visible)
        verify(findChild(panel, "closeOverviewButton").visible)
        CentralManager.showMetadataForMotif = true
        panel.motifIds = [1, 2]
        verify(!findChild(panel, "closeButton").visible)
        verify(!findChild(panel, "closeOverviewButton").visible)
        var keyId = projectProbe.keyId("Property 1")
        var expected = tpjFile.metadataOverviewForKeyAndMotifId(keyId, [1, 2]).map(function (row) {
            return row.value + ": " + row.valueOccurrences
        })
        tryVerify(function () { return lineTexts("Property 1").join("|") === expected.join("|") },
                  5000, lineTexts("Property 1").join("|"))
        var all = tpjFile.metadataOverviewForKeyId(keyId).map(function (row) {
            return row.value + ": " + row.valueOccurrences
        })
        verify(expected.join("|") !== all.join("|"), "the motifs count as all sources do")
        CentralManager.showMetadataForMotif = false
        panel.motifIds = []
        tryVerify(function () { return lineTexts("Property 1").join("|") === all.join("|") })
    }

    SignalSpy {
        id: modelResets

        signalName: "modelChanged"
    }

    function test_4_refreshOnlyWhileVisible() {
        modelResets.target = findChild(panel, "keyList")
        modelResets.clear()
        panelLoader.visible = false
        CentralManager.notifyMetadataUpdated(false, 0)
        compare(modelResets.count, 0)
        panelLoader.visible = true
        CentralManager.notifyMetadataUpdated(false, 0)
        // Set to nothing and back: every row asks the session again.
        compare(modelResets.count, 2)
        tryVerify(function () { return summary("Colour") !== null })
        // A change shows after the notice.
        var colour = projectProbe.keyId("Colour")
        undoManager.addMetadata(colour, projectProbe.valueId(colour, "red"), 2)
        settled()
        CentralManager.notifyMetadataUpdated(false, colour)
        tryVerify(function () { return lineTexts("Colour").indexOf("red: 2") >= 0 })
        undoManager.undo()
        settled()
    }
}
