import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import Qt.labs.settings 1.0
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."
import "RecentFiles.js" as RecentFiles

// The local open dialog: the recent projects, the new-project form and the file chooser.
Item {
    id: dialog

    property Item dialogBase: null
    readonly property int openMode: 0
    readonly property int newMode: 1
    property int mode: openMode
    property bool opening: false
    property string errorText: ""
    property var rows: []
    property int selected: -1
    // The project whose password the password box asks for.
    property var pendingProject: null
    property string pendingPassword: ""
    // The REFI-QDA archive whose conversion fills the next project chosen with "Save as".
    property string pendingArchive: ""
    readonly property string projectFilter: qsTr("Motif Files (*.tpj *.TPJ)")
    readonly property string archiveFilter: qsTr("REFI-QDA archives (*.QDPX *qdpx)")

    signal authorUpdated(string author)

    width: dialogBase ? dialogBase.width * 0.9 : Units.dp(1000)
    height: dialogBase ? dialogBase.height * 0.9 : Units.dp(700)

    function reloadRows() {
        rows = RecentFiles.rows(settings.recentFiles, appHelper.userInvokedFile,
                                "<i>" + qsTr("User Invoked File") + "</i>")
        if (selected >= rows.length)
            selected = -1
    }

    function validate() {
        var author = authorField.text.trim()
        if (author === "") {
            errorText = qsTr("Author's name is required!")
            return false
        }
        if (mode === newMode && passwordSwitch.checked
                && newPassword.text !== newPasswordRepeat.text) {
            errorText = qsTr("Please repeat password exactly!")
            return false
        }
        // A protected project has a password: an empty one would leave it open to anyone.
        if (mode === newMode && passwordSwitch.checked && newPassword.text === "") {
            errorText = qsTr("Please provide a password!")
            return false
        }
        errorText = ""
        return true
    }

    function projectOf(path) {
        return { name: path, project_uuid: "" }
    }

    // Opens the project at once when it needs no password, else asks for it.
    function tryOpen(path) {
        if (opening || !validate())
            return
        var project = projectOf(path)
        if (mode === newMode || projectMerger.tryProjectPassword(project, "")) {
            __openFile(project, mode === newMode && passwordSwitch.checked ? newPassword.text : "")
            return
        }
        // A file that could not be read at all (not a project, damaged, or too slow to read)
        // asks for no password: the reason is shown.
        var unreadable = projectMerger.probeError()
        if (unreadable !== "") {
            errorText = unreadable
            return
        }
        errorText = RecentFiles.baseName(path) + qsTr(" is password protected.")
        pendingProject = project
        passwordBox.ask()
    }

    function tryPendingPassword(password) {
        if (projectMerger.tryProjectPassword(pendingProject, password)) {
            passwordBox.visible = false
            __openFile(pendingProject, password)
        } else {
            passwordBox.refuse()
        }
    }

    function __openFile(project, password) {
        if (!validate()) {
            pendingArchive = ""
            return
        }
        opening = true
        if (pendingArchive !== "") {
            // The line is drawn before the conversion holds the interface.
            errorText = "Converting..."
            conversion.project = project
            conversion.password = password
            conversion.start()
            return
        }
        __loadFile(project, password)
    }

    function __convertAndOpen(project, password) {
        var archive = pendingArchive
        pendingArchive = ""
        var result = appHelper.importQDPX(archive, project, CentralManager.currentAuthor, 700, 525)
        if (result.status !== true) {
            errorText = String(result.message)
            opening = false
            return
        }
        errorText = "Successful conversion."
        __loadFile(project, password)
        // What the conversion left out of the new project.
        if (result.notice)
            CentralManager.showAlert(qsTr("REFI-QDA Import"), String(result.notice))
    }

    function __loadFile(project, password) {
        errorText = qsTr("Loading...")
        // The backup, when one is due, is a copy of the file as it was before this open wrote
        // anything to it; it takes its place only after a successful open.
        var entry = RecentFiles.find(settings.recentFiles, RecentFiles.fileName(project.name),
                                     project.name)
        if (mode !== newMode && RecentFiles.backupDue(entry, Date.now()))
            tpjFile.prepareBackup(RecentFiles.fileUrl(project.name))
        var opened = CentralManager.openProject(project, password, mode === newMode,
                                                !questionsSwitch.checked, false)
        if (opened !== true) {
            errorText = String(tpjFile.getLastOpenError())
            opening = false
            return
        }
        errorText = ""
        appHelper.clearUserInvokedFile()
        var name = RecentFiles.fileName(project.name)
        var backup = __makeBackupIfNeeded(name, project.name)
        __updateRecenFiles(name, project.name, backup)
        opening = false
        dialogBase.close()
    }

    // The backup time the recent entry keeps: a new one when a due backup succeeded.
    function __makeBackupIfNeeded(name, path) {
        var entry = RecentFiles.find(settings.recentFiles, name, path)
        var previous = entry && entry.backup !== undefined ? entry.backup : undefined
        if (!RecentFiles.backupDue(entry, Date.now()))
            return previous
        if (tpjFile.makeBackup(RecentFiles.fileUrl(path)))
            return new Date().toISOString()
        // Shown by the main window: this dialog closes right after the open.
        CentralManager.showAlert("Failed to create backup",
                                 "Tessaro failed to backup your file. Please make sure you make regular backups to prevent data loss.")
        return previous
    }

    function __updateRecenFiles(name, path, backup) {
        settings.recentFiles = RecentFiles.updated(settings.recentFiles, name, path, backup)
    }

    function chooseFile(existing) {
        if (opening || !validate())
            return false
        chooser.selectExisting = existing
        chooser.title = existing ? qsTr("Open Existing Project") : qsTr("Create New Project")
        chooser.nameFilters = existing ? [projectFilter, archiveFilter] : [projectFilter]
        chooser.open()
        return true
    }

    function onFileChosen(path) {
        if (chooser.selectExisting && /qdpx$/i.test(path)) {
            refiBox.ask(path)
            return
        }
        // A new project file is a project file whatever name was typed.
        if (!chooser.selectExisting)
            path = RecentFiles.withProjectSuffix(path)
        // "Save as" of the REFI-QDA box: the conversion creates the project before it opens.
        if (!chooser.selectExisting && pendingArchive !== "") {
            __openFile(projectOf(path), "")
            return
        }
        tryOpen(path)
    }

    Component.onCompleted: {
        reloadRows()
    }

    // A dialog built ahead of time takes the focus once it is shown.
    Connections {
        target: dialog.dialogBase
        ignoreUnknownSignals: true

        function onShown() {
            authorField.forceActiveFocus()
        }
    }

    Settings {
        id: settings

        property string lastAuthor: ""
        property string recentFiles: "[]"

        onRecentFilesChanged: dialog.reloadRows()
    }

    Connections {
        target: appHelper

        function onUserInvokedFileChanged() {
            dialog.reloadRows()
        }
    }

    Connections {
        target: tpjFile

        function onAwaitingOpenConfirmationChanged() {
            if (tpjFile.awaitingOpenConfirmation)
                alreadyOpened.open()
        }
    }

    DialogInnerBackground {}

    Text {
        id: header

        objectName: "header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: ApplicationStyle.default_dialog_margin
        text: dialog.mode === dialog.openMode ? qsTr("Welcome to Tessaro") : qsTr("New Project")
        textFormat: Text.PlainText
        color: ApplicationStyle.dialog_text_color
        font.pixelSize: ApplicationStyle.dialog_header_font_size
    }

    StyledButton {
        objectName: "signInButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: ApplicationStyle.default_dialog_margin
        enabled: !dialog.opening
        text: qsTr("Sign in")
        onClicked: {
            tpjFile.closeAndReset()
            dialogBase.hide()
            CentralManager.showLogin = true
            dialogBase.close()
        }
    }

    ColumnLayout {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: Units.dp(8)

        DialogLabel {
            visible: dialog.mode === dialog.openMode
            text: qsTr("Recent Projects:")
        }

        Rectangle {
            visible: dialog.mode === dialog.openMode
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: ApplicationStyle.textfield_background_color

            DialogLabel {
                anchors.centerIn: parent
                visible: dialog.rows.length === 0
                text: qsTr("No Recent Files")
            }

            ListView {
                id: recentList

                objectName: "recentList"
                anchors.fill: parent
                clip: true
                model: dialog.rows
                delegate: Rectangle {
                    objectName: "recentRow" + index
                    width: recentList.width
                    height: Units.dp(48)
                    color: index === dialog.selected ? ApplicationStyle.dialog_highlight_color
                                                     : "transparent"

                    MouseArea {
                        anchors.fill: parent
                        onClicked: dialog.selected = index
                        onDoubleClicked: {
                            dialog.selected = index
                            dialog.tryOpen(modelData.path)
                        }
                    }

                    Image {
                        id: icon

                        anchors.left: parent.left
                        anchors.leftMargin: Units.dp(8)
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.dp(28)
                        height: width
                        source: "qrc:///qml/images/file-icon.png"
                    }

                    Column {
                        anchors.left: icon.right
                        anchors.right: removeButton.left
                        anchors.margins: Units.dp(8)
                        anchors.verticalCenter: parent.verticalCenter

                        Text {
                            width: parent.width
                            text: modelData.name
                            // The start-up file's row is the one marked up by the dialog.
                            textFormat: modelData.invoked === true ? Text.StyledText
                                                                   : Text.PlainText
                            color: ApplicationStyle.source_text_color
                            font.pixelSize: ApplicationStyle.dialog_text_font_size
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: modelData.path
                            textFormat: Text.PlainText
                            color: ApplicationStyle.source_text_color
                            font.pixelSize: Units.dp(12)
                            elide: Text.ElideMiddle
                        }
                    }

                    StyledButton {
                        id: removeButton

                        anchors.right: parent.right
                        anchors.rightMargin: Units.dp(8)
                        anchors.verticalCenter: parent.verticalCenter
                        text: "x"
                        tooltip: qsTr("Remove from list (does not delete project)")
                        onClicked: settings.recentFiles = RecentFiles.removed(
                                       settings.recentFiles, modelData.name, modelData.path)
                    }
                }
            }
        }

        GridLayout {
            visible: dialog.mode === dialog.newMode
            Layout.fillWidth: true
            columns: 2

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
                objectName: "passwordMatch"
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

            DialogLabel { text: qsTr("Author:") }
            DialogTextField {
                id: authorField

                objectName: "authorField"
                Layout.fillWidth: true
                text: settings.lastAuthor
                onTextChanged: {
                    settings.lastAuthor = text
                    CentralManager.currentAuthor = text
                    dialog.authorUpdated(text)
                }
            }
        }

        Text {
            objectName: "errorLine"
            Layout.fillWidth: true
            text: dialog.errorText
            textFormat: Text.PlainText
            color: "red"
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        id: buttons

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: ApplicationStyle.default_dialog_margin
        enabled: !dialog.opening

        StyledButton {
            objectName: "cancelButton"
            visible: CentralManager.hasFileOpen === true
            text: qsTr("Cancel")
            onClicked: dialogBase.close()
        }
        StyledButton {
            objectName: "helpButton"
            text: qsTr("Help")
            onClicked: appHelper.goToWebsite()
        }
        Item { Layout.fillWidth: true }
        StyledButton {
            objectName: "openOtherButton"
            text: dialog.mode === dialog.openMode ? qsTr("Open Other...") : qsTr("Open Existing")
            tooltip: qsTr("Open file not listed above")
            onClicked: {
                if (dialog.mode === dialog.newMode)
                    dialog.mode = dialog.openMode
                else
                    dialog.chooseFile(true)
            }
        }
        StyledButton {
            objectName: "newProjectButton"
            text: qsTr("New Project")
            tooltip: qsTr("Create a new Tessaro project file")
            onClicked: {
                if (dialog.mode === dialog.openMode)
                    dialog.mode = dialog.newMode
                else
                    dialog.chooseFile(false)
            }
        }
        StyledButton {
            objectName: "openSelectedButton"
            visible: dialog.mode === dialog.openMode
            enabled: dialog.selected >= 0
            text: qsTr("Open Selected")
            onClicked: dialog.tryOpen(dialog.rows[dialog.selected].path)
        }
    }

    Timer {
        id: conversion

        property var project: null
        property string password: ""

        interval: 100
        onTriggered: dialog.__convertAndOpen(project, password)
    }

    FileDialog {
        id: chooser

        objectName: "fileChooser"
        folder: shortcuts.documents
        nameFilters: [dialog.projectFilter]
        onAccepted: dialog.onFileChosen(RecentFiles.localPath(fileUrl))
        onRejected: dialog.pendingArchive = ""
    }

    MessageDialog {
        id: alreadyOpened

        objectName: "alreadyOpened"
        title: qsTr("File Already Opened")
        text: qsTr("Please check that the project file is not open in another window.\nIf this is not the case, it is safe to continue.")
        standardButtons: StandardButton.Yes | StandardButton.No
        onYes: tpjFile.confirmOpenAlreadyOpenedFile(true)
        onNo: {
            dialog.errorText = ""
            tpjFile.confirmOpenAlreadyOpenedFile(false)
        }
        onRejected: {
            dialog.errorText = ""
            tpjFile.confirmOpenAlreadyOpenedFile(false)
        }
    }

    RefiQdaBox {
        id: refiBox

        objectName: "refiBox"
        onSaveAsClicked: {
            dialog.pendingArchive = archive
            if (!dialog.chooseFile(false))
                dialog.pendingArchive = ""
        }
        onCancelled: dialog.pendingArchive = ""
    }

    PasswordBox {
        id: passwordBox

        objectName: "passwordBox"
        label: qsTr("File: ") + (dialog.pendingProject ? RecentFiles.baseName(dialog.pendingProject.name) : "")
        onTried: dialog.tryPendingPassword(password)
    }
}
