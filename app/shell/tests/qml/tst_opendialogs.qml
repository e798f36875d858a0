import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The local and the cloud open dialogs, with a stand-in controller (its id hides the real one
// from the documents this file creates) that has no cloud to reach.
TestCase {
    id: test

    name: "OpenDialogs"
    when: windowShown

    QtObject {
        id: appHelper

        property string userInvokedFile: ""

        function clearUserInvokedFile() {
        }
        function projects() {
            return { status: false, message: "offline", value: "{}" }
        }
        function projectsShared() {
            return projects()
        }
    }

    Item {
        id: base

        function close() {
        }
    }

    function init() {
        tpjFile.reset()
        CentralManager.reopen = undefined
        CentralManager.disconnectedAt = undefined
    }

    function findChild(item, name) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.objectName === name)
                return child
            var found = findChild(child, name)
            if (found)
                return found
        }
        return null
    }

    function test_openKeepsProjectBinding_data() {
        return [
            { tag: "local", document: "OpenFileDialogImplementation.qml",
              project: { name: "/tmp/tst_promptdialogs/Interviews.tpj" } },
            { tag: "cloud", document: "CloudOpenFileDialogImplementation.qml",
              project: { name: "Interviews", project_uuid: "0f8fad5b-d9cb-469f-a165-70867728950e" } }
        ]
    }

    // The central manager follows the session's project after an open from either dialog, so
    // that nothing names a project once it is closed.
    function test_openKeepsProjectBinding(data) {
        var component = Qt.createComponent("qrc:/qml/dialogs/PromptDialogs/" + data.document)
        compare(component.status, Component.Ready, component.errorString())
        var dialog = component.createObject(test, { dialogBase: base })
        var author = findChild(dialog, "authorField")
        if (author)
            author.text = "Ada"
        CentralManager.connected = true
        if (dialog.__openFile)
            dialog.__openFile(data.project, "")
        else
            dialog.__openProject(data.project, "")
        compare(tpjFile.openCalls.length, 1)
        tpjFile.currentProject = data.project
        compare(CentralManager.currentProject.name, data.project.name)
        tpjFile.currentProject = null
        compare(CentralManager.currentProject, null)
        dialog.destroy()
        tpjFile.reset()
        CentralManager.connected = false
    }

    function findText(item, text) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.text === text && child.color !== undefined && child.font !== undefined)
                return child
            var found = findText(child, text)
            if (found)
                return found
        }
        return null
    }

    function test_newProjectSwitchLabels_data() {
        var rows = []
        var documents = ["OpenFileDialogImplementation.qml", "CloudOpenFileDialogImplementation.qml"]
        var labels = [["passwordSwitch", "Password Protected"],
                      ["questionsSwitch", "Structured Questions"]]
        for (var d = 0; d < documents.length; ++d) {
            for (var l = 0; l < labels.length; ++l) {
                rows.push({ tag: documents[d] + " " + labels[l][0], document: documents[d],
                            name: labels[l][0], text: labels[l][1] })
            }
        }
        return rows
    }

    // The switches of a new project read in the dialog's text colour, as its labels do.
    function test_newProjectSwitchLabels(data) {
        var component = Qt.createComponent("qrc:/qml/dialogs/PromptDialogs/" + data.document)
        compare(component.status, Component.Ready, component.errorString())
        var dialog = component.createObject(test, { dialogBase: base })
        dialog.mode = dialog.newMode
        var box = findChild(dialog, data.name)
        verify(box)
        var label = null
        tryVerify(function () { label = findText(box, data.text); return label !== null })
        verify(Qt.colorEqual(label.color, ApplicationStyle.source_text_color),
               String(label.color))
        dialog.destroy()
    }
}
