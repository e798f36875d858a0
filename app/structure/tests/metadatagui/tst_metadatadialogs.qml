import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The properties and values editor and the quick property editor with real mouse and key events,
// shown while their central manager flags are set, with the prompt dialog above them, the real
// undo manager and the real session.
TestCase {
    id: test

    name: "MetadataDialogs"
    when: windowShown
    readonly property var editor: editorLoader.item
    readonly property var quick: quickLoader.item
    readonly property var prompt: promptLoader.item

    Window {
        id: hostWindow

        width: 900
        height: 760
        visible: true

        Rectangle {
            id: host

            anchors.fill: parent
            color: ApplicationStyle.canvas_background_color

            // The main window's rows as far as these dialogs need them; each base clears its flag.
            Item {
                id: editorBase

                anchors.fill: parent
                visible: editorLoader.active

                function close() {
                    CentralManager.showMetadataEditor = false
                }

                Rectangle {
                    anchors.fill: parent
                    color: "#80000000"
                }
                Loader {
                    id: editorLoader

                    anchors.centerIn: parent
                    active: CentralManager.showMetadataEditor
                    source: "qrc:/qml/dialogs/MetadataDialogs/MetadataEditorDialogImplementation.qml"
                    onLoaded: item.dialogBase = editorBase
                }
            }
            Item {
                id: quickBase

                anchors.fill: parent
                visible: quickLoader.active

                function close() {
                    CentralManager.showInlineMetadataKeyValueEditor = 0
                }

                Loader {
                    id: quickLoader

                    anchors.centerIn: parent
                    active: CentralManager.showInlineMetadataKeyValueEditor > 0
                    source: "qrc:/qml/dialogs/MetadataDialogs/MetadataInlineKeyValueDialogImplementation.qml"
                    onLoaded: item.dialogBase = quickBase
                }
            }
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

    function settled() {
        compare(projectProbe.invariantBreaches(), "")
    }

    function keyId(name) {
        return projectProbe.keyId(name)
    }

    function listRow(listName, rowName) {
        var list = findChild(editor, listName)
        for (var i = 0; i < list.count; ++i) {
            var item = list.itemAtIndex(i)
            if (item && item.objectName === rowName)
                return item
        }
        return null
    }

    function keyRow(name) {
        return listRow("keyList", "keyRow_" + name)
    }

    // Makes the key current by a click and waits until the Add Value button that appears has
    // found its place right of Redo: until then it lies over Undo and takes its clicks.
    function selectKey(name) {
        mouseClick(keyRow(name))
        tryCompare(editor, "selectedKeyId", keyId(name))
        var add = findChild(editor, "addValueButton")
        var redo = findChild(editor, "redoButton")
        tryVerify(function () { return add.x >= redo.x + redo.width }, 5000,
                  "the Add Value button is laid out")
    }

    function valueRow(text) {
        return listRow("valueList", "valueRow_" + text)
    }

    // Types text into the field after selecting what it holds, then presses Return.
    function retype(field, text) {
        mouseClick(field)
        keySequence(StandardKey.SelectAll)
        if (text === "")
            keyClick(Qt.Key_Delete)
        else
            typeText(text)
        keyClick(Qt.Key_Return)
    }

    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function openEditor() {
        CentralManager.showMetadataEditor = true
        tryVerify(function () { return editor !== null })
        waitForRendering(host)
    }

    // Opens the quick editor in that mode and waits until its property field takes the keys.
    function openQuick(mode) {
        CentralManager.showInlineMetadataKeyValueEditor = mode
        tryVerify(function () { return quick !== null })
        waitForRendering(host)
        tryVerify(function () { return findChild(quick, "propertyField").activeFocus })
    }

    function closeAll() {
        CentralManager.promptDialogData = null
        CentralManager.showInlineMetadataKeyValueEditor = 0
        CentralManager.showMetadataEditor = false
        tryVerify(function () { return editor === null && quick === null && prompt === null })
    }

    function initTestCase() {
        CentralManager.darkTheme = true
        CentralManager.canMutate = true
        CentralManager.currentSourceId = 1
        hostWindow.requestActivate()
        tryVerify(function () { return hostWindow.active })
        undoManager.addMetadataKeyAndValue("Age", "30")
        settled()
    }

    function init() {
        closeAll()
        CentralManager.currentSourceId = 1
    }

    function test_1_undoBound() {
        verify(undoManager.canUndo)
        openEditor()
        var undo = findChild(editor, "undoButton")
        var redo = findChild(editor, "redoButton")
        verify(!undo.enabled)
        verify(!redo.enabled)
        compare(findChild(editor, "noValues").text, "Select a Property to Display Values")
        verify(!findChild(editor, "addValueButton").visible)

        selectKey("Age")
        verify(findChild(editor, "addValueButton").visible)
        var field = findChild(keyRow("Age"), "nameField")
        retype(field, "Years")
        settled()
        verify(keyId("Years") > 0)
        verify(undo.enabled)
        verify(!redo.enabled)
        mouseClick(undo)
        settled()
        verify(keyId("Age") > 0)
        verify(!undo.enabled)
        verify(redo.enabled)
        mouseClick(redo)
        settled()
        verify(keyId("Years") > 0)
        mouseClick(undo)
        settled()
        verify(keyId("Age") > 0)
    }

    function test_2_refusedRenames_data() {
        return [
            { tag: "another key's name", list: "key", row: "Age", text: "Property 1" },
            { tag: "an empty key name", list: "key", row: "Age", text: "" },
            { tag: "blanks as key name", list: "key", row: "Age", text: "   " },
            { tag: "another value of the key", list: "value", row: "Value 5", text: "Value 6" },
            { tag: "an empty value", list: "value", row: "Value 5", text: "" }
        ]
    }

    function test_2_refusedRenames(data) {
        openEditor()
        var steps = undoManager.index
        selectKey(data.list === "key" ? data.row : "Property 2")
        var row = keyRow(data.row)
        if (data.list === "value") {
            tryVerify(function () { return valueRow(data.row) !== null })
            row = valueRow(data.row)
            mouseClick(row)
        }
        var field = findChild(row, data.list === "key" ? "nameField" : "valueField")
        retype(field, data.text)
        settled()
        compare(field.text, data.row)
        compare(undoManager.index, steps)
        verify(data.list === "key" ? keyId(data.row) > 0 : valueRow(data.row) !== null)
    }

    function test_3_ownNameMakesNoStep_data() {
        return [
            { tag: "key", list: "key", row: "Age" },
            { tag: "value", list: "value", row: "Value 5" }
        ]
    }

    function test_3_ownNameMakesNoStep(data) {
        openEditor()
        var steps = undoManager.index
        selectKey(data.list === "key" ? data.row : "Property 2")
        var row = keyRow(data.row)
        if (data.list === "value") {
            tryVerify(function () { return valueRow(data.row) !== null })
            row = valueRow(data.row)
            mouseClick(row)
        }
        var field = findChild(row, data.list === "key" ? "nameField" : "valueField")
        retype(field, data.row)
        settled()
        compare(undoManager.index, steps)
        compare(field.text, data.row)
    }

    function test_4_switches() {
        openEditor()
        selectKey("Age")
        var multiple = findChild(keyRow("Age"), "multipleSwitch")
        verify(!multiple.checked)
        mouseClick(multiple)
        settled()
        verify(projectProbe.multipleChoice(keyId("Age")))
        mouseClick(findChild(editor, "undoButton"))
        settled()
        verify(!projectProbe.multipleChoice(keyId("Age")))
        tryCompare(multiple, "checked", false)
    }

    function test_5_addValue() {
        openEditor()
        selectKey("Age")
        mouseClick(findChild(editor, "addValueButton"))
        tryVerify(function () { return prompt !== null })
        compare(CentralManager.promptDialogData.id, "__addMetadataValue")
        compare(CentralManager.promptDialogData.keyId, keyId("Age"))
        mouseClick(findChild(prompt, "valueField"))
        typeText("30")
        var ok = findChild(prompt, "okButton")
        verify(!ok.enabled)
        compare(findChild(prompt, "validatorMessage").text, "Value already exists!")
        keyClick(Qt.Key_Backspace)
        typeText("1")
        verify(ok.enabled)
        compare(findChild(prompt, "validatorMessage").text, "")
        if (screenshotFolder !== "") {
            waitForRendering(host)
            grabImage(host).save(screenshotFolder + "/metadata-editor.png")
        }
        var steps = undoManager.index
        mouseClick(ok)
        settled()
        compare(undoManager.index, steps + 1)
        tryVerify(function () { return valueRow("31") !== null })
        undoManager.undo()
        settled()
        tryVerify(function () { return valueRow("31") === null })
    }

    function test_6_emptyLists() {
        openEditor()
        selectKey("Age")
        tryVerify(function () { return valueRow("30") !== null })
        mouseClick(valueRow("30"))
        mouseClick(findChild(valueRow("30"), "deleteValueButton"))
        settled()
        tryCompare(findChild(editor, "noValues"), "visible", true)
        compare(findChild(editor, "noValues").text, "No Properties to Display")
        var names = ["Age", "Property 1", "Property 2"]
        for (var i = 0; i < names.length; ++i) {
            selectKey(names[i])
            mouseClick(findChild(keyRow(names[i]), "deleteKeyButton"))
            settled()
        }
        tryCompare(findChild(editor, "noKeys"), "visible", true)
        for (i = 0; i < 4; ++i) {
            mouseClick(findChild(editor, "undoButton"))
            settled()
        }
        verify(keyId("Age") > 0 && keyId("Property 2") > 0)
        verify(!findChild(editor, "noKeys").visible)
    }

    function test_7_quickEditorRefusesAnExistingValue() {
        openQuick(1)
        var steps = undoManager.index
        typeText("Age")
        keyClick(Qt.Key_Return)
        verify(findChild(quick, "valueField").activeFocus)
        typeText("30")
        var ok = findChild(quick, "okButton")
        tryVerify(function () { return !ok.enabled })
        compare(findChild(quick, "errorLabel").text, "Value already exists!")
        keyClick(Qt.Key_Return)
        verify(quick !== null)
        compare(undoManager.index, steps)
        keyClick(Qt.Key_Backspace)
        typeText("5")
        verify(ok.enabled)
        compare(findChild(quick, "errorLabel").text, "")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return quick === null })
        settled()
        compare(undoManager.index, steps + 1)
        // The first mode gives the current source the value.
        compare(projectProbe.values(1, keyId("Age")), ["35"])
        undoManager.undo()
        settled()
        compare(projectProbe.values(1, keyId("Age")), [])
    }

    function test_8_predefinedSetMakesOneStep() {
        openQuick(2)
        var steps = undoManager.index
        typeText("Scale")
        mouseClick(findChild(quick, "setSwitch"))
        tryCompare(findChild(quick, "setBox"), "visible", true)
        verify(!findChild(quick, "valueField").visible)
        var box = findChild(quick, "setBox")
        box.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(box.currentText, "1 - 10")
        verify(findChild(quick, "okButton").enabled)
        if (screenshotFolder !== "") {
            waitForRendering(host)
            grabImage(host).save(screenshotFolder + "/metadata-quick-editor.png")
        }
        mouseClick(findChild(quick, "okButton"))
        tryVerify(function () { return quick === null })
        settled()
        compare(undoManager.index, steps + 1)
        var scale = keyId("Scale")
        verify(scale > 0)
        compare(projectProbe.valueCount(scale), 10)
        for (var source = 1; source <= 3; ++source)
            compare(projectProbe.values(source, scale), [])
        undoManager.undo()
        settled()
        compare(keyId("Scale"), -1)
    }

    // The name and the value are checked and handed on trimmed.
    function test_9_quickEditorTrims() {
        var keys = projectProbe.keyCount()
        openQuick(1)
        typeText("Age ")
        keyClick(Qt.Key_Return)
        typeText("30 ")
        tryVerify(function () { return !findChild(quick, "okButton").enabled })
        compare(findChild(quick, "errorLabel").text, "Value already exists!")
        keySequence(StandardKey.SelectAll)
        typeText("Yes ")
        verify(findChild(quick, "okButton").enabled)
        keyClick(Qt.Key_Return)
        tryVerify(function () { return quick === null })
        settled()
        compare(projectProbe.keyCount(), keys)
        compare(keyId("Age "), -1)
        compare(projectProbe.values(1, keyId("Age")), ["Yes"])
        undoManager.undo()
        settled()
        compare(projectProbe.values(1, keyId("Age")), [])
    }
}
