import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The properties panel of the current source with real mouse and key events, the prompt dialog
// beside it, the real undo manager and the real session.
TestCase {
    id: test

    name: "MetadataPanel"
    when: windowShown
    readonly property var panel: panelLoader.item
    readonly property var prompt: promptLoader.item

    Window {
        id: hostWindow

        width: 800
        height: 800
        visible: true

        Rectangle {
            id: host

            anchors.fill: parent
            color: ApplicationStyle.main_color

            // The tool bar, whose Undo takes the panel's changes back.
            Loader {
                id: barLoader

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: item ? item.height : 0
                source: "qrc:/qml/controls/Window/ActionBar.qml"
            }
            Loader {
                id: panelLoader

                anchors.top: barLoader.bottom
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: 520
                source: "qrc:/qml/metadata/MetadataPanel.qml"
            }
            // The main window's prompt row, as far as the panel needs it.
            Item {
                id: promptBase

                anchors.fill: parent
                visible: promptLoader.active

                function close() {
                    CentralManager.promptDialogData = null
                }

                Loader {
                    id: promptLoader

                    anchors.centerIn: parent
                    active: CentralManager.promptDialogData !== null
                    source: "qrc:/qml/dialogs/PromptDialogs/PromptDialogImplementation.qml"
                    onLoaded: item.dialogBase = promptBase
                }
            }
        }
    }

    function row(name) {
        var list = findChild(panel, "keyList")
        for (var i = 0; i < list.count; ++i) {
            var item = list.itemAtIndex(i)
            if (item && item.keyName === name)
                return item
        }
        return null
    }

    function keyId(name) {
        return panel.keyModel.findKeyId(name)
    }

    function tag(name, text) {
        return findChild(row(name), "tag_" + text)
    }

    // Undo by the tool bar's button.
    function toolBarUndo() {
        var button = findChild(barLoader.item, "undoButton")
        verify(button && button.enabled)
        mouseClick(button)
    }

    function settled() {
        compare(projectProbe.invariantBreaches(), "")
    }

    // Opens the value drop-down of the row by a click and returns its menu once it is shown.
    function openValues(name) {
        var box = findChild(row(name), "valueBox")
        verify(box)
        mouseClick(box)
        var menu = findChild(box, "popup")
        verify(menu)
        tryCompare(menu, "__popupVisible", true)
        return menu
    }

    function choose(menu, index) {
        menu.items[index].trigger()
        menu.__dismissMenu()
        tryCompare(menu, "__popupVisible", false)
    }

    function initTestCase() {
        CentralManager.darkTheme = true
        CentralManager.canMutate = true
        CentralManager.currentSourceId = 1
        tryVerify(function () { return panel !== null && barLoader.item !== null && row("Property 2") !== null }, 10000)
        hostWindow.requestActivate()
        tryVerify(function () { return hostWindow.active })
        // The generated sources carry an icon of their own; this one starts as a generic one.
        undoManager.updateSourceIcon(1, "md_generic")
        // A key without values.
        undoManager.addMetadataKeyAndValues("Colour", [])
        projectProbe.settle()
        tryVerify(function () { return row("Colour") !== null }, 5000)
        undoManager.clearStack()
        settled()
    }

    function init() {
        CentralManager.canMutate = true
        CentralManager.currentSourceId = 1
        CentralManager.promptDialogData = null
    }

    function test_1_keyWithoutValues() {
        var colour = row("Colour")
        verify(findChild(colour, "noValues").visible)
        var box = findChild(colour, "valueBox")
        tryCompare(box, "count", 1)
        compare(box.model.get(0).value, "-- New Value --")
        compare(box.model.get(0).valueId, -1)
        // The keys that the source holds a value of show tags instead.
        verify(!findChild(row("Property 1"), "noValues").visible)
        // The key icons by choice type and theme.
        var images = "qrc:///qml/images/"
        compare(String(findChild(row("Property 1"), "keyIcon").source), images + "metadata_key_one.png")
        compare(String(findChild(row("Property 2"), "keyIcon").source), images + "metadata_key_multi.png")
        CentralManager.darkTheme = false
        compare(String(findChild(row("Property 1"), "keyIcon").source), images + "metadata_key_one_light.png")
        compare(String(findChild(row("Property 2"), "keyIcon").source), images + "metadata_key_multi_light.png")
        CentralManager.darkTheme = true
    }

    function test_2_choosingLinksAndKeepsNoSelection() {
        var before = projectProbe.values(1, keyId("Property 2"))
        compare(before.length, 1)
        var box = findChild(row("Property 2"), "valueBox")
        tryCompare(box, "count", 5)
        var menu = openValues("Property 2")
        var chosen = -1
        for (var i = 1; i < menu.items.length; ++i) {
            if (before.indexOf(menu.items[i].text) < 0) {
                chosen = i
                break
            }
        }
        verify(chosen > 0)
        var text = menu.items[chosen].text
        choose(menu, chosen)
        tryCompare(box, "currentIndex", -1)
        settled()
        compare(projectProbe.values(1, keyId("Property 2")), before.concat([text]))
        tryVerify(function () { return tag("Property 2", text) !== null })
        compare(box.currentIndex, -1)
        toolBarUndo()
        settled()
        compare(projectProbe.values(1, keyId("Property 2")), before)
        tryVerify(function () { return tag("Property 2", text) === null })
    }

    function test_3_newValueThroughThePrompt() {
        var menu = openValues("Colour")
        compare(menu.items[0].text, "-- New Value --")
        choose(menu, 0)
        tryVerify(function () { return prompt !== null })
        compare(CentralManager.promptDialogData.id, "__newMetadataValue")
        compare(CentralManager.promptDialogData.key, "Colour")
        compare(CentralManager.promptDialogData.sourceId, 1)
        var field = findChild(prompt, "valueField")
        mouseClick(field)
        keyClick(Qt.Key_R)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_D)
        mouseClick(findChild(prompt, "okButton"))
        tryVerify(function () { return CentralManager.promptDialogData === null })
        settled()
        compare(projectProbe.values(1, keyId("Colour")), ["red"])
        tryVerify(function () { return tag("Colour", "red") !== null })
        verify(!findChild(row("Colour"), "noValues").visible)
        if (screenshotFolder !== "") {
            waitForRendering(host)
            grabImage(panelLoader).save(screenshotFolder + "/metadata-panel.png")
        }
    }

    function test_4_tagDeleteAndClearButton() {
        var colourTag = tag("Colour", "red")
        verify(colourTag)
        mouseClick(findChild(colourTag, "tagDelete"))
        settled()
        compare(projectProbe.values(1, keyId("Colour")), [])
        tryVerify(function () { return findChild(row("Colour"), "noValues").visible })

        var before = projectProbe.values(1, keyId("Property 1"))
        compare(before.length, 1)
        mouseClick(findChild(row("Property 1"), "clearButton"))
        settled()
        compare(projectProbe.values(1, keyId("Property 1")), [])
        tryVerify(function () { return findChild(row("Property 1"), "noValues").visible })
        toolBarUndo()
        settled()
        compare(projectProbe.values(1, keyId("Property 1")), before)
        toolBarUndo()
        settled()
        compare(projectProbe.values(1, keyId("Colour")), ["red"])
    }

    function test_5_iconMenu() {
        var items = panel.iconMenu.items
        compare(items.length, 3)
        compare(items[0].text, "Generic")
        verify(items[0].checked)
        verify(!items[0].enabled)
        verify(items[1].enabled && !items[1].checked)
        items[1].trigger()
        settled()
        tryCompare(panel, "sourceIcon", "md_male")
        verify(items[1].checked && !items[1].enabled)
        verify(items[0].enabled)
        CentralManager.canMutate = false
        verify(!items[0].enabled && !items[2].enabled)
        CentralManager.canMutate = true
        toolBarUndo()
        settled()
        tryCompare(panel, "sourceIcon", "md_generic")
        verify(items[0].checked && !items[0].enabled)
        verify(!items[1].checked && items[1].enabled)
    }

    SignalSpy {
        id: statusMessages

        target: CentralManager
        signalName: "showStatusMessage"
    }
    SignalSpy {
        id: dismissals

        target: CentralManager
        signalName: "dismissStatusMessage"
    }

    function test_5b_iconHint() {
        var button = findChild(panel, "sourceIconButton")
        mouseMove(host, 1, host.height - 1)
        statusMessages.clear()
        dismissals.clear()
        mouseMove(button, 2, 2)
        mouseMove(button, button.width / 2, button.height / 2, 50)
        tryVerify(function () { return button.hovered })
        tryCompare(statusMessages, "count", 1)
        compare(statusMessages.signalArguments[0][0], "Click to change the icon for the selected source.")
        compare(statusMessages.signalArguments[0][1], 5000)
        mouseMove(host, 1, host.height - 1)
        tryCompare(dismissals, "count", 1)
        compare(dismissals.signalArguments[0][0], "Click to change the icon for the selected source.")
    }

    function test_6_titleStoredTrimmed() {
        var field = findChild(panel, "titleField")
        var before = tpjFile.source(1).title
        mouseClick(field)
        keySequence(StandardKey.SelectAll)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_N)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_W)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        settled()
        compare(tpjFile.source(1).title, "new")
        tryCompare(field, "text", "new")
        toolBarUndo()
        settled()
        compare(tpjFile.source(1).title, before)
        tryCompare(field, "text", before)
    }

    function test_7_orderSortsTheKeys() {
        var list = findChild(panel, "keyList")
        function names() {
            var shown = []
            for (var i = 0; i < list.count; ++i)
                shown.push(list.itemAtIndex(i).keyName)
            return shown
        }
        compare(names(), ["Property 1", "Property 2", "Colour"])
        var order = findChild(panel, "orderBox")
        order.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(panel.keyModel.sortType, 1)
        tryCompare(list, "count", 3)
        compare(names(), ["Colour", "Property 1", "Property 2"])
        keyClick(Qt.Key_Down)
        compare(panel.keyModel.sortType, 2)
        compare(names(), ["Property 2", "Property 1", "Colour"])
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(panel.keyModel.sortType, 0)
    }
}
