import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."
import "RecentFiles.js" as RecentFiles

// The cloud open dialog: the user's own and shared cloud projects, new cloud projects, uploads,
// downloads and removal.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property int openMode: 0
    readonly property int newMode: 1
    property int mode: openMode
    property bool busy: false
    property bool loading: false
    property bool slowLoading: false
    property bool fetchingError: false
    property string errorText: ""
    property var ownProjects: []
    property var sharedProjects: []
    property int ownSelected: -1
    property int sharedSelected: -1
    property var pendingProject: null
    property var downloadUuid: ""
    property var removeTarget: null
    // The REFI-QDA archive that "Convert and Save" turns into a new cloud project.
    property string pendingArchive: ""

    width: dialogBase ? dialogBase.width * 0.9 : Units.dp(1000)
    height: dialogBase ? dialogBase.height * 0.9 : Units.dp(700)

    function setError(text) {
        if (!busy)
            errorText = text
    }

    function usable(list) {
        return (list || []).filter(function (entry) {
            return entry && typeof entry.name === "string" && entry.name !== ""
                    && typeof entry.project_uuid === "string" && entry.project_uuid !== ""
        })
    }

    function parsedValue(result) {
        try {
            return JSON.parse(result.value) || {}
        } catch (e) {
            return {}
        }
    }

    function loadLists() {
        slowTimer.restart()
        loading = true
        busy = true
        errorText = "Loading..."
        var own = appHelper.projects()
        var shared = appHelper.projectsShared()
        busy = false
        loading = false
        slowTimer.stop()
        slowLoading = false
        if (!own.status) {
            ownProjects = []
            sharedProjects = []
            errorText = String(own.message)
            fetchingError = true
            return
        }
        fetchingError = false
        errorText = ""
        ownProjects = usable(parsedValue(own).projects)
        sharedProjects = shared.status ? usable(parsedValue(shared).shares) : []
        ownSelected = ownProjects.length > 0 ? 0 : -1
        sharedSelected = -1
    }

    function createdAt(project) {
        var date = new Date(project.created_at)
        return isNaN(date.getTime()) ? "" : Qt.formatDateTime(date, "HH:mm  dd MMM yyyy")
    }

    function selectedProject() {
        if (ownSelected >= 0)
            return ownProjects[ownSelected]
        if (sharedSelected >= 0)
            return sharedProjects[sharedSelected]
        return null
    }

    function validate() {
        if (mode === newMode) {
            if (titleField.text.trim() === "") {
                errorText = qsTr("Please provide a project title!")
                return false
            }
            if (passwordSwitch.checked && newPassword.text !== newPasswordRepeat.text) {
                errorText = qsTr("Please repeat password exactly!")
                return false
            }
            if (passwordSwitch.checked && newPassword.text === "") {
                errorText = qsTr("Please provide a password!")
                return false
            }
        }
        errorText = ""
        return true
    }

    function tryOpen(project) {
        if (!project || busy)
            return
        if (projectMerger.tryProjectPassword(project, "")) {
            __openProject(project, "")
            return
        }
        // A project whose document could not be fetched asks for no password: the reason is
        // shown.
        var unreadable = projectMerger.probeError()
        if (unreadable !== "") {
            errorText = unreadable
            return
        }
        errorText = project.name + qsTr(" is password protected.")
        pendingProject = project
        passwordBox.ask()
    }

    function tryPendingPassword(password) {
        if (projectMerger.tryProjectPassword(pendingProject, password)) {
            passwordBox.visible = false
            __openProject(pendingProject, password)
        } else {
            passwordBox.refuse()
        }
    }

    // A converted project already holds its question and password: it opens as an existing one.
    function __openProject(project, password, asNew) {
        if (!validate())
            return
        if (asNew === undefined)
            asNew = mode === newMode
        if (!CentralManager.connected) {
            errorText = qsTr("Unable to connect to server. Please try again later...")
            return
        }
        busy = true
        errorText = qsTr("Loading...")
        var opened = CentralManager.openProject(project, password, asNew,
                                                !questionsSwitch.checked, true)
        busy = false
        if (opened !== true) {
            errorText = String(tpjFile.getLastOpenError())
            return
        }
        errorText = ""
        dialogBase.close()
    }

    function createProject() {
        if (busy || !validate())
            return
        busy = true
        errorText = "Creating project..."
        var result = appHelper.createNewProject(titleField.text.trim())
        busy = false
        if (!result.status) {
            errorText = String(result.message)
            return
        }
        __openProject(parsedValue(result).project,
                      passwordSwitch.checked ? newPassword.text : "")
    }

    function convertArchive() {
        if (busy || !validate())
            return
        busy = true
        // The line is drawn before the conversion holds the interface.
        errorText = "Converting..."
        conversion.start()
    }

    function __convertAndOpen() {
        var password = passwordSwitch.checked ? newPassword.text : ""
        var result = appHelper.importQDPX(pendingArchive, { name: titleField.text.trim() },
                                          CentralManager.currentAuthor, 700, 525, password)
        busy = false
        if (result.status !== true) {
            errorText = String(result.message)
            return
        }
        pendingArchive = ""
        errorText = "Upload successful"
        var project = parsedValue(result).project
        if (!project || typeof project.project_uuid !== "string" || project.project_uuid === "") {
            errorText = qsTr("Unable to open project.")
            return
        }
        __openProject(project, password, false)
        // What the conversion left out of the new project.
        if (result.notice)
            CentralManager.showAlert(qsTr("REFI-QDA Import"), String(result.notice))
    }

    function upload(path) {
        busy = true
        errorText = "Uploading..."
        var result = appHelper.uploadProject(path)
        busy = false
        if (!result.status) {
            errorText = String(result.message)
            return
        }
        errorText = "Upload successful"
        tryOpen(parsedValue(result).project)
    }

    function download(path) {
        busy = true
        errorText = "Downloading..."
        var done = appHelper.downloadProject(downloadUuid, RecentFiles.fileUrl(path))
        busy = false
        errorText = done ? "Download successful. Your project is available for local usage as\n"
                           + path : "Unable to download project."
    }

    function remove() {
        busy = true
        errorText = "Removing..."
        var result = appHelper.removeProject(removeTarget.project_uuid)
        busy = false
        if (!result.status) {
            errorText = String(result.message)
            return
        }
        errorText = "Project removed successfully"
        loadLists()
        errorText = "Project removed successfully"
    }

    Component.onCompleted: loadLists()

    Timer {
        id: slowTimer

        interval: 2000
        onTriggered: dialog.slowLoading = true
    }

    DialogInnerBackground {}

    Text {
        id: header

        objectName: "header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: ApplicationStyle.default_dialog_margin
        text: dialog.mode === dialog.openMode ? qsTr("Welcome to Tessaro Cloud")
              : dialog.pendingArchive !== "" ? qsTr("Convert REFI-QDA to Cloud Project")
                                             : qsTr("New Cloud Project")
        textFormat: Text.PlainText
        color: ApplicationStyle.dialog_text_color
        font.pixelSize: ApplicationStyle.dialog_header_font_size
    }

    StyledButton {
        objectName: "signOutButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: ApplicationStyle.default_dialog_margin
        enabled: !dialog.busy
        text: "Sign out"
        onClicked: {
            tpjFile.closeAndReset()
            dialogBase.hide()
            CentralManager.showLogin = true
            dialogBase.close()
        }
    }

    Component {
        id: projectRow

        Rectangle {
            id: row

            property var project: modelData
            property bool own: ListView.view.objectName === "ownList"
            property bool selected: own ? index === dialog.ownSelected
                                        : index === dialog.sharedSelected

            width: ListView.view.width
            height: Units.dp(44)
            color: selected ? ApplicationStyle.dialog_highlight_color : "transparent"

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    dialog.ownSelected = row.own ? index : -1
                    dialog.sharedSelected = row.own ? -1 : index
                }
                onDoubleClicked: {
                    clicked(mouse)
                    dialog.tryOpen(row.project)
                }
            }
            Image {
                id: rowIcon

                anchors.left: parent.left
                anchors.leftMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(28)
                height: width
                source: "qrc:///qml/images/cloud-storage.png"
            }
            Column {
                anchors.left: rowIcon.right
                anchors.right: rowButtons.left
                anchors.margins: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    width: parent.width
                    text: row.project.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ApplicationStyle.source_text_color
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                }
                Text {
                    objectName: "createdAt"
                    text: dialog.createdAt(row.project)
                    textFormat: Text.PlainText
                    color: ApplicationStyle.source_text_color
                    font.pixelSize: Units.dp(12)
                }
            }
            Row {
                id: rowButtons

                anchors.right: parent.right
                anchors.rightMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.dp(4)

                StyledButton {
                    text: "\u2193"
                    tooltip: qsTr("Download project as tpj file.")
                    enabled: !dialog.busy
                    onClicked: {
                        dialog.downloadUuid = row.project.project_uuid
                        downloadChooser.open()
                    }
                }
                StyledButton {
                    objectName: "deleteButton" + index
                    visible: row.own
                    text: "x"
                    tooltip: qsTr("Delete project.")
                    enabled: !dialog.busy
                    onClicked: {
                        dialog.removeTarget = row.project
                        removeQuestion.text = qsTr("You are about to permanently delete project %1.\nIt is not possible to undo this action.\nContinue?").arg(row.project.name)
                        removeQuestion.open()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: ApplicationStyle.default_dialog_margin

        RowLayout {
            visible: dialog.mode === dialog.openMode
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1

                DialogLabel { text: qsTr("Projects in the Cloud:") }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: ApplicationStyle.textfield_background_color

                    DialogLabel {
                        objectName: "ownEmpty"
                        anchors.centerIn: parent
                        width: parent.width - Units.dp(20)
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        horizontalAlignment: Text.AlignHCenter
                        visible: dialog.ownProjects.length === 0
                        text: !dialog.loading ? qsTr("No projects found in the Cloud")
                              : dialog.slowLoading ? qsTr("We are moving your projects to a server closer to you to improve performance. This might take a while...")
                                                   : qsTr("Loading projects...")
                    }
                    ListView {
                        objectName: "ownList"
                        anchors.fill: parent
                        clip: true
                        model: dialog.ownProjects
                        delegate: projectRow
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1

                DialogLabel { text: qsTr("Shared with me:") }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: ApplicationStyle.textfield_background_color

                    DialogLabel {
                        anchors.centerIn: parent
                        visible: dialog.sharedProjects.length === 0
                        text: dialog.loading ? qsTr("Loading shared projects...")
                                             : qsTr("No shared projects")
                    }
                    ListView {
                        objectName: "sharedList"
                        anchors.fill: parent
                        clip: true
                        model: dialog.sharedProjects
                        delegate: projectRow
                    }
                }
            }
        }

        GridLayout {
            visible: dialog.mode === dialog.newMode
            Layout.fillWidth: true
            columns: 2

            DialogLabel { text: qsTr("Project Title:") }
            DialogTextField {
                id: titleField

                objectName: "titleField"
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
                id: newPassword

                objectName: "newPassword"
                visible: passwordSwitch.checked
                Layout.fillWidth: true
                echoMode: TextInput.Password
            }
            DialogLabel {
                visible: passwordSwitch.checked
                text: qsTr("Password Repeat:")
            }
            DialogTextField {
                id: newPasswordRepeat

                objectName: "newPasswordRepeat"
                visible: passwordSwitch.checked
                Layout.fillWidth: true
                echoMode: TextInput.Password
            }
            DialogLabel {
                visible: passwordSwitch.checked
                Layout.columnSpan: 2
                color: newPassword.text === newPasswordRepeat.text
                       ? ApplicationStyle.source_text_color : "red"
                text: newPassword.text !== newPasswordRepeat.text ? qsTr("Passwords do not match.")
                      : newPassword.text !== "" ? qsTr("Passwords match.") : ""
            }
            DialogCheckBox {
                id: questionsSwitch

                objectName: "questionsSwitch"
                Layout.columnSpan: 2
                text: qsTr("Structured Questions")
            }
        }
        Item {
            visible: dialog.mode === dialog.newMode
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: "errorLine"
                Layout.fillWidth: true
                text: dialog.errorText
                textFormat: Text.PlainText
                color: "red"
                wrapMode: Text.Wrap
                font.pixelSize: ApplicationStyle.dialog_text_font_size
            }
            StyledButton {
                objectName: "tryAgainButton"
                visible: dialog.fetchingError && !dialog.busy
                text: qsTr("Try again")
                tooltip: qsTr("In case of a network error, try loading the projects again.")
                onClicked: dialog.loadLists()
            }
        }
    }

    RowLayout {
        id: buttons

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: ApplicationStyle.default_dialog_margin
        enabled: !dialog.busy

        StyledButton {
            visible: CentralManager.hasFileOpen === true
            text: qsTr("Cancel")
            onClicked: dialogBase.close()
        }
        StyledButton {
            text: qsTr("Help")
            onClicked: appHelper.goToWebsite()
        }
        StyledButton {
            visible: dialog.mode === dialog.openMode
            text: qsTr("Refresh")
            onClicked: dialog.loadLists()
        }
        Item { Layout.fillWidth: true }
        StyledButton {
            visible: dialog.mode === dialog.openMode
            text: qsTr("Manage Account")
            onClicked: appHelper.manageAccount()
        }
        StyledButton {
            visible: dialog.mode === dialog.openMode
            text: qsTr("Share Projects")
            onClicked: appHelper.manageProjects()
        }
        StyledButton {
            objectName: "uploadButton"
            text: dialog.mode === dialog.openMode ? qsTr("Upload Project") : qsTr("Open Existing")
            tooltip: dialog.mode === dialog.openMode ? qsTr("Upload and convert local file")
                                                     : qsTr("Open existing file")
            onClicked: {
                if (dialog.mode === dialog.newMode) {
                    dialog.pendingArchive = ""
                    dialog.mode = dialog.openMode
                } else {
                    uploadChooser.open()
                }
            }
        }
        StyledButton {
            objectName: "newProjectButton"
            text: dialog.pendingArchive !== "" ? qsTr("Convert and Save") : qsTr("New Project")
            tooltip: dialog.pendingArchive !== "" ? qsTr("Convert REFI-QDA to Tessaro Cloud project")
                                                  : qsTr("Create a new Tessaro Project")
            onClicked: {
                if (dialog.mode === dialog.openMode)
                    dialog.mode = dialog.newMode
                else if (dialog.pendingArchive !== "")
                    dialog.convertArchive()
                else
                    dialog.createProject()
            }
        }
        StyledButton {
            objectName: "openSelectedButton"
            visible: dialog.mode === dialog.openMode
            enabled: dialog.selectedProject() !== null
            text: qsTr("Open Selected")
            onClicked: dialog.tryOpen(dialog.selectedProject())
        }
    }

    Timer {
        id: conversion

        interval: 100
        onTriggered: dialog.__convertAndOpen()
    }

    FileDialog {
        id: uploadChooser

        title: qsTr("Open Existing Project")
        folder: shortcuts.documents
        selectExisting: true
        nameFilters: [qsTr("Motif Files (*.tpj *.TPJ)"), qsTr("REFI-QDA archives (*.QDPX *qdpx)")]
        onAccepted: {
            var path = RecentFiles.localPath(fileUrl)
            if (/qdpx$/i.test(path))
                refiBox.ask(path)
            else
                dialog.upload(path)
        }
    }

    FileDialog {
        id: downloadChooser

        title: qsTr("Download Project As")
        folder: shortcuts.documents
        selectExisting: false
        nameFilters: [qsTr("Motif Files (*.tpj *.TPJ)")]
        onAccepted: dialog.download(RecentFiles.localPath(fileUrl))
    }

    MessageDialog {
        id: removeQuestion

        objectName: "removeQuestion"
        icon: StandardIcon.Warning
        title: qsTr("Remove Project")
        standardButtons: StandardButton.Yes | StandardButton.No
        onYes: dialog.remove()
    }

    RefiQdaBox {
        id: refiBox

        objectName: "refiBox"
        onSaveAsClicked: {
            dialog.pendingArchive = archive
            dialog.errorText = ""
            dialog.mode = dialog.newMode
        }
        onCancelled: dialog.pendingArchive = ""
    }

    PasswordBox {
        id: passwordBox

        objectName: "passwordBox"
        label: qsTr("Project: ") + (dialog.pendingProject ? dialog.pendingProject.name : "")
        onTried: dialog.tryPendingPassword(password)
    }
}
