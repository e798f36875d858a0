import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"
import "qrc:/qml/dialogs/PromptDialogs/RecentFiles.js" as RecentFiles

// The recent-projects list, the backup rule and the prompt dialog.
TestCase {
    id: test

    name: "PromptDialogs"
    when: windowShown

    function entries(count) {
        var list = []
        for (var i = 0; i < count; ++i)
            list.push({ name: "p" + i + ".tpj", path: "/d/p" + i + ".tpj" })
        return JSON.stringify(list)
    }

    function test_update_data() {
        return [
            { tag: "eleventh keeps ten, new first", text: entries(10), path: "/d/new.tpj",
              count: 10, second: "/d/p0.tpj" },
            { tag: "reopening moves to the front", text: entries(10), path: "/d/p5.tpj",
              count: 10, second: "/d/p0.tpj" },
            { tag: "first entry", text: "[]", path: "/d/new.tpj", count: 1, second: undefined },
            { tag: "unreadable setting", text: "{not json", path: "/d/new.tpj", count: 1,
              second: undefined }
        ]
    }

    function test_update(data) {
        var list = JSON.parse(RecentFiles.updated(data.text, "x.tpj", data.path,
                                                  "2026-01-01T00:00:00.000Z"))
        compare(list.length, data.count)
        compare(list[0].path, data.path)
        compare(list[0].backup, "2026-01-01T00:00:00.000Z")
        compare(list.filter(function (e) { return e.path === data.path }).length, 1)
        compare(list[1] ? list[1].path : undefined, data.second)
    }

    function test_rows_data() {
        return [
            { tag: "entries without name or path dropped",
              text: '[{"name":"a.tpj","path":"/a.tpj"},{"name":"","path":"/b"},{"path":"/c"},'
                    + '{"name":"d"},5,null,["x"]]', invoked: "", names: ["a.tpj"] },
            { tag: "user invoked file first", text: '[{"name":"a.tpj","path":"/a.tpj"}]',
              invoked: "/u.tpj", names: ["<i>User Invoked File</i>", "a.tpj"] },
            { tag: "not a list", text: '{"name":"a","path":"/a"}', invoked: "", names: [] },
            { tag: "not JSON", text: "garbage", invoked: "", names: [] }
        ]
    }

    function test_rows(data) {
        var rows = RecentFiles.rows(data.text, data.invoked, "<i>User Invoked File</i>")
        compare(rows.map(function (r) { return r.name }), data.names)
    }

    function test_removeDropsEveryCopy() {
        var text = '[{"name":"a","path":"/a"},{"name":"b","path":"/b"},{"name":"a","path":"/a"}]'
        compare(JSON.parse(RecentFiles.removed(text, "a", "/a")), [{ name: "b", path: "/b" }])
    }

    function test_backupDue_data() {
        var now = Date.parse("2026-03-02T12:00:00.000Z")
        var hours = function (h) { return new Date(now - h * 3600 * 1000).toISOString() }
        return [
            { tag: "23 h", entry: { backup: hours(23) }, now: now, due: false },
            { tag: "25 h", entry: { backup: hours(25) }, now: now, due: true },
            { tag: "no time", entry: { name: "a" }, now: now, due: true },
            { tag: "no entry", entry: null, now: now, due: true },
            { tag: "unreadable time", entry: { backup: "soon" }, now: now, due: true }
        ]
    }

    function test_backupDue(data) {
        compare(RecentFiles.backupDue(data.entry, data.now), data.due)
    }

    function test_paths() {
        var path = "/tmp/my project #1.tpj"
        compare(RecentFiles.localPath(RecentFiles.fileUrl(path)), path)
        compare(RecentFiles.fileUrl(path), "file:///tmp/my%20project%20%231.tpj")
        compare(RecentFiles.baseName(path), "my project #1")
        compare(RecentFiles.fileName(path), "my project #1.tpj")
    }

    Item {
        id: base

        property int closed: 0

        function close() { closed += 1 }
    }

    SignalSpy {
        id: cancelled

        target: CentralManager
        signalName: "promptDialogCancelled"
    }

    SignalSpy {
        id: accepted

        target: CentralManager
        signalName: "promptDialogAccepted"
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

    function test_prompt() {
        var data = { kind: "rename", validator: function (value) {
            return { error: value.indexOf("/") >= 0, message: value.indexOf("/") >= 0
                                                              ? "No slashes" : "" }
        } }
        CentralManager.promptDialogData = data
        var component = Qt.createComponent("qrc:/qml/dialogs/PromptDialogs/PromptDialogImplementation.qml")
        compare(component.status, Component.Ready, component.errorString())
        var dialog = component.createObject(test, { dialogBase: base })
        var ok = findChild(dialog, "okButton")
        var field = findChild(dialog, "valueField")
        verify(!ok.enabled)
        field.text = "a/b"
        verify(!ok.enabled)
        compare(findChild(dialog, "validatorMessage").text, "No slashes")
        field.text = "ab"
        verify(ok.enabled)
        field.text = "ab/"
        verify(!ok.enabled)
        findChild(dialog, "cancelButton").clicked()
        compare(cancelled.count, 1)
        compare(cancelled.signalArguments[0][0].kind, "rename")
        compare(accepted.count, 0)
        compare(base.closed, 1)
        dialog.destroy()
        CentralManager.promptDialogData = null
    }

    function test_validation_data() {
        return [
            { tag: "blank author", author: "  ", newMode: false, password: "", repeat: "",
              error: "Author's name is required!" },
            { tag: "blank author in new mode", author: "", newMode: true, password: "a",
              repeat: "b", error: "Author's name is required!" },
            { tag: "differing passwords", author: "Ada", newMode: true, password: "secret",
              repeat: "secreT", error: "Please repeat password exactly!" }
        ]
    }

    // Validation runs before the chooser opens; a failure leaves the dialog as it was.
    function test_validation(data) {
        var component = Qt.createComponent("qrc:/qml/dialogs/PromptDialogs/OpenFileDialogImplementation.qml")
        compare(component.status, Component.Ready, component.errorString())
        var dialog = component.createObject(test, { dialogBase: base })
        findChild(dialog, "authorField").text = data.author
        if (data.newMode) {
            findChild(dialog, "newProjectButton").clicked()
            compare(dialog.mode, dialog.newMode)
            findChild(dialog, "passwordSwitch").checked = true
            findChild(dialog, "newPassword").text = data.password
            findChild(dialog, "newPasswordRepeat").text = data.repeat
            findChild(dialog, "newProjectButton").clicked()
        } else {
            findChild(dialog, "openOtherButton").clicked()
        }
        compare(findChild(dialog, "errorLine").text, data.error)
        compare(dialog.mode, data.newMode ? dialog.newMode : dialog.openMode)
        compare(tpjFile.openCalls.length, 0)
        dialog.destroy()
    }
}
