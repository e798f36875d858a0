import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."
import "RecentFiles.js" as RecentFiles

// Merges projects into a new one: page one chooses the master project and the projects to
// merge (local files or cloud projects), page two the author or title and the password of the
// result, which is opened once written. The project merger holds the loaded projects; the two
// lists show what it holds.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property bool cloud: CentralManager.cloud === true
    property int page: 1
    property var masterEntries: []
    property var mergeEntries: []
    property int mergeSelected: -1
    property string errorText: ""
    // A merger call waits for the service: the buttons are ignored meanwhile.
    property bool busy: false
    // The candidate the password prompt asks for, and whether it is meant as the master.
    property var pendingProject: null
    property bool pendingAsMaster: false
    // The chosen projects to merge that wait for their turn.
    property var queue: []
    // The cloud list: its usable entries, and whether it chooses a project to merge.
    property var cloudEntries: []
    property bool cloudChoosingToMerge: false
    property int cloudSelected: -1
    // The target of the merge that is about to run.
    property var mergeTarget: null

    width: dialogBase ? Math.min(dialogBase.width * 0.9, Units.dp(900)) : Units.dp(900)
    height: dialogBase ? Math.min(dialogBase.height * 0.9, Units.dp(680)) : Units.dp(680)

    function projectOf(path) {
        return { name: path, project_uuid: "" }
    }

    function uuidOf(project) {
        return project && project.project_uuid ? String(project.project_uuid) : ""
    }

    function sameProject(a, b) {
        return a && b && String(a.name) === String(b.name) && uuidOf(a) === uuidOf(b)
    }

    function entryTitle(project) {
        return cloud ? String(project.name) : RecentFiles.fileName(project.name)
    }

    function entryDetail(project) {
        if (!cloud)
            return String(project.name)
        return project.created_at !== undefined && project.created_at !== null
                ? String(project.created_at) : ""
    }

    // Runs a merger call in the wait state.
    function waiting(call) {
        busy = true
        try {
            return call()
        } finally {
            busy = false
        }
    }

    function askPassword(project, asMaster, message) {
        errorText = message
        pendingProject = project
        pendingAsMaster = asMaster
        passwordBox.ask()
    }

    // Adding a master candidate; with a typed password only the password and the loading run.
    function addMaster(project, password, typed) {
        var name = String(project.name)
        if (!typed) {
            var master = masterEntries.length > 0 ? masterEntries[0] : null
            if (master && sameProject(master, project)) {
                errorText = name + qsTr(" is already present as Master.")
                return
            }
            var uuid = uuidOf(project)
            for (var i = 0; i < mergeEntries.length; ++i) {
                if (String(mergeEntries[i].name) === name
                        || (uuid !== "" && uuidOf(mergeEntries[i]) === uuid)) {
                    errorText = name + qsTr(" is already on the list to merge. You need to remove it first to add as Master.")
                    return
                }
            }
            if (!waiting(function () { return projectMerger.tryProjectSingleQuestion(project, true) })) {
                errorText = name + qsTr(" cannot be added because question type is different.")
                return
            }
        }
        if (!waiting(function () { return projectMerger.tryProjectPassword(project, password) })) {
            if (typed)
                passwordBox.refuse()
            else
                askPassword(project, true, cloud ? name + qsTr(" is password protected.")
                                                 : qsTr("Password required."))
            return
        }
        if (typed)
            closePrompt()
        if (waiting(function () { return projectMerger.setMaster(project, password) })) {
            masterEntries = [project]
            if (!typed)
                errorText = ""
        }
    }

    // One step of adding a project to merge: true when the sequence goes on with the next.
    function addToMerge(project, password, typed) {
        var name = String(project.name)
        var uuid = uuidOf(project)
        if (!typed) {
            var master = masterEntries.length > 0 ? masterEntries[0] : null
            if (master && (String(master.name) === name || (uuid !== "" && uuidOf(master) === uuid))) {
                errorText = name + qsTr(" is already present as Master.")
                return true
            }
            for (var i = 0; i < mergeEntries.length; ++i) {
                if (String(mergeEntries[i].name) === name
                        || (uuid !== "" && uuidOf(mergeEntries[i]) === uuid)) {
                    errorText = name + qsTr(" is already on the list to merge.")
                    return true
                }
            }
            if (!waiting(function () { return projectMerger.tryProjectSingleQuestion(project, false) })) {
                errorText = name + qsTr(" cannot be added because question type is different.")
                return true
            }
        }
        if (!waiting(function () { return projectMerger.tryProjectPassword(project, password) })) {
            if (typed) {
                passwordBox.refuse()
            } else {
                askPassword(project, false, cloud ? name + qsTr(" is password protected.")
                                                  : qsTr("Password required."))
            }
            return false
        }
        if (typed)
            closePrompt()
        if (waiting(function () { return projectMerger.addProject(project, password) })) {
            mergeEntries = mergeEntries.concat([project])
            if (mergeSelected < 0)
                mergeSelected = 0
        }
        return true
    }

    // Goes through the chosen projects until one waits for its password.
    function addQueued() {
        while (queue.length > 0 && !passwordBox.visible) {
            var next = queue[0]
            queue = queue.slice(1)
            if (!addToMerge(next, "", false))
                return
        }
    }

    function addProjects(projects) {
        queue = queue.concat(projects)
        addQueued()
    }

    function tryPendingPassword(password) {
        if (!pendingProject || busy)
            return
        if (pendingAsMaster)
            addMaster(pendingProject, password, true)
        else if (addToMerge(pendingProject, password, true))
            addQueued()
    }

    function closePrompt() {
        pendingProject = null
        passwordBox.visible = false
    }

    // The prompt's Cancel skips the candidate.
    function promptClosed() {
        if (pendingProject === null)
            return
        var asMaster = pendingAsMaster
        pendingProject = null
        if (!asMaster)
            addQueued()
    }

    function removeAt(index) {
        if (busy || index < 0 || index >= mergeEntries.length)
            return
        if (!projectMerger.removeProject(mergeEntries[index]))
            return
        var kept = mergeEntries.slice()
        kept.splice(index, 1)
        mergeEntries = kept
        mergeSelected = Math.min(mergeSelected, kept.length - 1)
    }

    function chooseMaster() {
        if (busy)
            return
        if (cloud)
            openCloudList(false)
        else
            masterChooser.open()
    }

    function chooseToMerge() {
        if (busy)
            return
        if (cloud)
            openCloudList(true)
        else
            mergeChooser.open()
    }

    function openCloudList(toMerge) {
        cloudChoosingToMerge = toMerge
        cloudEntries = []
        cloudSelected = -1
        cloudList.visible = true
        var result = waiting(function () { return appHelper.projects() })
        if (!result.status) {
            errorText = String(result.message)
            return
        }
        var parsed = {}
        try {
            parsed = JSON.parse(result.value)
        } catch (e) {
            parsed = {}
        }
        cloudEntries = (parsed.projects || []).filter(function (entry) {
            return entry && typeof entry.name === "string" && entry.name !== ""
                    && typeof entry.project_uuid === "string" && entry.project_uuid !== ""
        })
        cloudSelected = cloudEntries.length > 0 ? 0 : -1
    }

    function takeCloudEntry(index) {
        if (busy || index < 0 || index >= cloudEntries.length)
            return
        var project = cloudEntries[index]
        cloudList.visible = false
        if (cloudChoosingToMerge)
            addProjects([project])
        else
            addMaster(project, "", false)
    }

    function validate() {
        if (cloud) {
            var title = titleField.text
            if (title === "") {
                errorText = qsTr("Merged project title is required!")
                return false
            }
            if (waiting(function () { return projectMerger.exists({ name: title, project_uuid: "" }) })) {
                errorText = qsTr("Project with this title already exists! Please rename the merge result.")
                return false
            }
        } else if (authorField.text.trim() === "") {
            errorText = qsTr("Author's name is required!")
            return false
        }
        if (passwordSwitch.checked && passwordField.text !== passwordRepeatField.text) {
            errorText = qsTr("Please repeat password exactly!")
            return false
        }
        if (passwordSwitch.checked && passwordField.text === "") {
            errorText = qsTr("Please provide a password!")
            return false
        }
        return true
    }

    function startMerge() {
        if (busy || !validate())
            return
        if (cloud)
            runMerge({ name: titleField.text, project_uuid: "" })
        else
            resultChooser.open()
    }

    function runMerge(target) {
        errorText = qsTr("Merging...")
        busy = true
        mergeTarget = target
        mergeTimer.start()
    }

    function finishMerge(target) {
        if (waiting(function () { return projectMerger.exists(target) })) {
            errorText = qsTr("Merge failed. Cannot overwrite existing file.")
            return
        }
        var password = passwordSwitch.checked ? passwordField.text : ""
        if (!waiting(function () { return projectMerger.merge(target, password) })) {
            errorText = qsTr("Merge failed. Please try with different projects.")
            return
        }
        var result = projectMerger.resultProject()
        projectMerger.clearMerger()
        masterEntries = []
        mergeEntries = []
        var opened = waiting(function () {
            return CentralManager.openProject(result, password, false, true, true)
        })
        if (opened !== true) {
            errorText = String(tpjFile.getLastOpenError())
            return
        }
        dialogBase.close()
    }

    function cancel() {
        if (busy)
            return
        projectMerger.clearMerger()
        dialogBase.close()
    }

    // The open project is the first master candidate.
    Component.onCompleted: {
        authorField.text = CentralManager.currentAuthor
        var current = CentralManager.currentProject
        if (current && current.name)
            Qt.callLater(function () {
                addMaster({ name: String(current.name), project_uuid: uuidOf(current) }, "", false)
            })
    }

    // The line is drawn before the merge holds the interface.
    Timer {
        id: mergeTimer

        interval: 0
        onTriggered: {
            dialog.busy = false
            dialog.finishMerge(dialog.mergeTarget)
        }
    }

    DialogInnerBackground {}

    Component {
        id: entryRow

        Rectangle {
            id: row

            property var project: modelData
            property bool selected: ListView.view.selectable && index === dialog.mergeSelected

            objectName: ListView.view.entryName + index
            width: ListView.view.width
            height: Units.dp(44)
            color: selected ? ApplicationStyle.dialog_highlight_color : "transparent"

            MouseArea {
                anchors.fill: parent
                onClicked: if (row.ListView.view.selectable) dialog.mergeSelected = index
                onDoubleClicked: if (row.ListView.view.selectable) dialog.removeAt(index)
            }
            Image {
                id: rowIcon

                anchors.left: parent.left
                anchors.leftMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(28)
                height: width
                fillMode: Image.PreserveAspectFit
                source: dialog.cloud ? "qrc:///qml/images/cloud-storage.png"
                                     : "qrc:///qml/images/file-icon.png"
            }
            Column {
                anchors.left: rowIcon.right
                anchors.right: parent.right
                anchors.margins: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    objectName: "entryTitle"
                    width: parent.width
                    text: dialog.entryTitle(row.project)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ApplicationStyle.source_text_color
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
                Text {
                    objectName: "entryDetail"
                    width: parent.width
                    text: dialog.entryDetail(row.project)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: ApplicationStyle.source_text_color
                    font.pixelSize: Units.dp(12)
                }
            }
        }
    }

    Item {
        id: content

        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        opacity: passwordBox.visible ? 0.2 : 1

        Text {
            id: header

            anchors.top: parent.top
            anchors.left: parent.left
            text: qsTr("Merge Projects")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        ColumnLayout {
            objectName: "pageOne"
            visible: dialog.page === 1
            anchors.top: header.bottom
            anchors.topMargin: Units.dp(12)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: errorLine.top
            anchors.bottomMargin: Units.dp(8)

            DialogLabel { text: qsTr("Master project:") }
            RowLayout {
                Layout.fillWidth: true

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Units.dp(48)
                    color: ApplicationStyle.textfield_background_color

                    DialogLabel {
                        anchors.centerIn: parent
                        visible: dialog.masterEntries.length === 0
                        text: qsTr("Select a Master Project")
                    }
                    ListView {
                        property bool selectable: false
                        property string entryName: "masterEntry"

                        objectName: "masterList"
                        anchors.fill: parent
                        anchors.topMargin: Units.dp(2)
                        clip: true
                        interactive: false
                        model: dialog.masterEntries
                        delegate: entryRow
                    }
                }
                StyledButton {
                    objectName: "setMasterButton"
                    enabled: !dialog.busy
                    text: dialog.masterEntries.length > 0 ? qsTr("Change Master Project")
                                                          : qsTr("Set Master Project")
                    onClicked: dialog.chooseMaster()
                }
            }
            DialogLabel { text: qsTr("Projects to merge:") }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: ApplicationStyle.textfield_background_color

                DialogLabel {
                    anchors.centerIn: parent
                    visible: dialog.mergeEntries.length === 0
                    text: qsTr("Add Projects to Merge")
                }
                ListView {
                    property bool selectable: true
                    property string entryName: "mergeEntry"

                    objectName: "mergeList"
                    anchors.fill: parent
                    clip: true
                    model: dialog.mergeEntries
                    delegate: entryRow
                }
            }
            RowLayout {
                Layout.fillWidth: true

                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "removeButton"
                    enabled: !dialog.busy && dialog.mergeEntries.length > 0
                    text: qsTr("Remove from list")
                    onClicked: dialog.removeAt(dialog.mergeSelected)
                }
                StyledButton {
                    objectName: "addProjectButton"
                    enabled: !dialog.busy
                    text: qsTr("Add Project")
                    onClicked: dialog.chooseToMerge()
                }
            }
        }

        GridLayout {
            objectName: "pageTwo"
            visible: dialog.page === 2
            anchors.top: header.bottom
            anchors.topMargin: Units.dp(12)
            anchors.left: parent.left
            anchors.right: parent.right
            columns: 2

            DialogLabel {
                visible: !dialog.cloud
                text: qsTr("Author:")
            }
            DialogTextField {
                id: authorField

                objectName: "authorField"
                visible: !dialog.cloud
                Layout.fillWidth: true
            }
            DialogLabel {
                visible: dialog.cloud
                text: qsTr("Merged Project title:")
            }
            DialogTextField {
                id: titleField

                objectName: "titleField"
                visible: dialog.cloud
                Layout.fillWidth: true
            }
            DialogCheckBox {
                id: passwordSwitch

                objectName: "passwordSwitch"
                Layout.columnSpan: 2
                text: qsTr("Password Protected")
            }
            DialogLabel {
                visible: passwordSwitch.checked
                text: qsTr("Password:")
            }
            DialogTextField {
                id: passwordField

                objectName: "passwordField"
                visible: passwordSwitch.checked
                Layout.fillWidth: true
                echoMode: TextInput.Password
            }
            DialogLabel {
                visible: passwordSwitch.checked
                text: qsTr("Password Repeat:")
            }
            DialogTextField {
                id: passwordRepeatField

                objectName: "passwordRepeatField"
                visible: passwordSwitch.checked
                Layout.fillWidth: true
                echoMode: TextInput.Password
            }
            DialogLabel {
                objectName: "passwordMismatch"
                visible: passwordSwitch.checked && passwordField.text !== passwordRepeatField.text
                Layout.columnSpan: 2
                color: "red"
                text: qsTr("Passwords do not match.")
            }
        }

        Text {
            id: errorLine

            objectName: "errorLine"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttons.top
            anchors.bottomMargin: Units.dp(8)
            height: Math.max(Units.dp(20), implicitHeight)
            text: dialog.errorText
            textFormat: Text.PlainText
            color: "red"
            wrapMode: Text.Wrap
            font.pixelSize: ApplicationStyle.dialog_text_font_size
        }

        RowLayout {
            id: buttons

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            StyledButton {
                objectName: "cancelButton"
                enabled: !dialog.busy
                text: qsTr("Cancel")
                onClicked: dialog.cancel()
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "backButton"
                visible: dialog.page === 2
                enabled: !dialog.busy
                text: qsTr("Back")
                onClicked: {
                    dialog.errorText = ""
                    dialog.page = 1
                }
            }
            StyledButton {
                objectName: dialog.page === 1 ? "nextButton" : "mergeButton"
                enabled: !dialog.busy && dialog.masterEntries.length > 0
                         && dialog.mergeEntries.length > 0
                text: dialog.page === 1 ? qsTr("Next") : qsTr("Merge")
                onClicked: {
                    if (dialog.page === 1) {
                        dialog.errorText = ""
                        dialog.page = 2
                    } else {
                        dialog.startMerge()
                    }
                }
            }
        }
    }

    // The user's cloud projects, to choose a master or a project to merge.
    Item {
        id: cloudList

        objectName: "cloudList"
        visible: false
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.5
        }
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.7
            height: parent.height * 0.8
            color: ApplicationStyle.dialog_background_color

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: ApplicationStyle.default_dialog_margin

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: ApplicationStyle.textfield_background_color

                    DialogLabel {
                        objectName: "cloudEmpty"
                        anchors.centerIn: parent
                        visible: dialog.cloudEntries.length === 0 && !dialog.busy
                        text: qsTr("No projects found in the Cloud")
                    }
                    ListView {
                        objectName: "cloudProjects"
                        anchors.fill: parent
                        clip: true
                        model: dialog.cloudEntries
                        delegate: Rectangle {
                            id: cloudRow

                            objectName: "cloudEntry" + index
                            width: ListView.view.width
                            height: Units.dp(44)
                            color: index === dialog.cloudSelected
                                   ? ApplicationStyle.dialog_highlight_color : "transparent"

                            MouseArea {
                                anchors.fill: parent
                                onClicked: dialog.cloudSelected = index
                                onDoubleClicked: dialog.takeCloudEntry(index)
                            }
                            Column {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.margins: Units.dp(8)
                                anchors.verticalCenter: parent.verticalCenter

                                Text {
                                    width: parent.width
                                    text: String(modelData.name)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: ApplicationStyle.source_text_color
                                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                                }
                                Text {
                                    width: parent.width
                                    text: dialog.entryDetail(modelData)
                                    textFormat: Text.PlainText
                                    color: ApplicationStyle.source_text_color
                                    font.pixelSize: Units.dp(12)
                                }
                            }
                        }
                    }
                }
                Text {
                    objectName: "cloudError"
                    Layout.fillWidth: true
                    text: dialog.errorText
                    textFormat: Text.PlainText
                    color: "red"
                    wrapMode: Text.Wrap
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
                RowLayout {
                    Layout.fillWidth: true

                    StyledButton {
                        objectName: "cloudCancel"
                        enabled: !dialog.busy
                        text: qsTr("Cancel")
                        onClicked: cloudList.visible = false
                    }
                    Item { Layout.fillWidth: true }
                    StyledButton {
                        objectName: "cloudTake"
                        enabled: !dialog.busy && dialog.cloudSelected >= 0
                        text: dialog.cloudChoosingToMerge ? qsTr("Add Project")
                              : dialog.masterEntries.length > 0 ? qsTr("Change Master")
                                                                : qsTr("Add Master")
                        onClicked: dialog.takeCloudEntry(dialog.cloudSelected)
                    }
                }
            }
        }
    }

    FileDialog {
        id: masterChooser

        objectName: "masterChooser"
        title: qsTr("Select Master Project")
        folder: shortcuts.documents
        selectExisting: true
        selectMultiple: false
        nameFilters: [qsTr("Motif Files (*.tpj *.TPJ)")]
        onAccepted: dialog.addMaster(dialog.projectOf(RecentFiles.localPath(fileUrl)), "", false)
    }

    FileDialog {
        id: mergeChooser

        objectName: "mergeChooser"
        title: qsTr("Select Projects to Merge")
        folder: shortcuts.documents
        selectExisting: true
        selectMultiple: true
        nameFilters: [qsTr("Motif Files (*.tpj *.TPJ)")]
        onAccepted: {
            var chosen = []
            for (var i = 0; i < fileUrls.length; ++i)
                chosen.push(dialog.projectOf(RecentFiles.localPath(fileUrls[i])))
            dialog.addProjects(chosen)
        }
    }

    FileDialog {
        id: resultChooser

        objectName: "resultChooser"
        title: qsTr("Create Merge Result")
        folder: shortcuts.documents
        selectExisting: false
        nameFilters: [qsTr("Motif Files (*.tpj *.TPJ)")]
        onAccepted: dialog.runMerge(dialog.projectOf(RecentFiles.localPath(fileUrl)))
    }

    // The wait state while a merger call waits for the service: a busy pointer over the whole
    // dialog, which takes every click. Nothing moves: an animation would keep the interface
    // thread drawing while a large project is transferred.
    MouseArea {
        objectName: "waitState"
        anchors.fill: parent
        visible: dialog.busy
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.BusyCursor
    }

    PasswordBox {
        id: passwordBox

        objectName: "passwordBox"
        label: qsTr("File: ") + (dialog.pendingProject
                                 ? RecentFiles.fileName(dialog.pendingProject.name) : "")
        onTried: dialog.tryPendingPassword(password)
        onVisibleChanged: if (!visible) dialog.promptClosed()
    }
}
