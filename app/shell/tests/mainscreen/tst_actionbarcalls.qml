import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The tool bar's calls of the controller, against a stand-in that records them (its id hides
// the real controller from the documents this file creates).
TestCase {
    id: test

    name: "ActionBarCalls"
    when: windowShown

    property var bar: null

    QtObject {
        id: appHelper

        property url manualUrl: ""
        property var calls: []

        function downloadProject(uuid, file) {
            calls.push({ call: "downloadProject", uuid: uuid, file: String(file) })
            return true
        }
        function openUrl(url) {
            calls.push({ call: "openUrl", url: String(url) })
            return true
        }
        function isDirectoryWritable(path) {
            return true
        }
    }

    Component {
        id: host

        Window {
            width: 900
            height: 500
            visible: true
        }
    }

    property var window: null

    function initTestCase() {
        window = host.createObject(null)
        var component = Qt.createComponent("qrc:/qml/controls/Window/ActionBar.qml")
        compare(component.status, Component.Ready, component.errorString())
        bar = component.createObject(window.contentItem, { width: 760 })
        verify(bar)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function init() {
        appHelper.calls = []
        appHelper.manualUrl = ""
    }

    function test_downloadGetsFileUrl_data() {
        return [
            { tag: "plain", url: "file:///tmp/study.tpj" },
            { tag: "blank and hash", url: "file:///tmp/my%20project%20%231.tpj" }
        ]
    }

    // The chooser's address reaches the download as a file URL, not as a path.
    function test_downloadGetsFileUrl(data) {
        tpjFile.currentProject = { name: "Study", project_uuid: "0f8fad5b-d9cb-469f-a165-70867728950e" }
        bar.projectFileChosen(5, data.url)
        compare(appHelper.calls.length, 1)
        compare(appHelper.calls[0].call, "downloadProject")
        compare(appHelper.calls[0].uuid, "0f8fad5b-d9cb-469f-a165-70867728950e")
        compare(appHelper.calls[0].file, data.url)
        tpjFile.currentProject = null
    }

    function test_manualEntry_data() {
        return [
            { tag: "no address in the build", address: "", enabled: false },
            { tag: "address set", address: "https://manual.example/manual.pdf", enabled: true }
        ]
    }

    // "Download Manual" opens the build's manual address; without one it cannot be chosen.
    function test_manualEntry(data) {
        appHelper.manualUrl = data.address
        var entry = findChild(bar.helpMenu, "manualEntry")
        verify(entry)
        compare(entry.enabled, data.enabled)
        entry.trigger()
        if (data.enabled)
            compare(appHelper.calls, [{ call: "openUrl", url: data.address }])
        else
            compare(appHelper.calls.length, 0)
    }
}
