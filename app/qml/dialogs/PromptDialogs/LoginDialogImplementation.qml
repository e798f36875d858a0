import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import Qt.labs.settings 1.0
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// The sign-in dialog: the cloud with e-mail and password, or the local service.
Item {
    id: dialog

    property Item dialogBase: null
    property bool signingIn: false
    property bool startingLocal: false
    property string error: ""
    readonly property bool busy: signingIn || startingLocal
    property bool _openPrepared: false

    width: dialogBase ? dialogBase.width * 0.75 : Units.dp(800)
    height: dialogBase ? dialogBase.height * 0.8 : Units.dp(600)

    function signIn() {
        if (busy)
            return
        signingIn = true
        var result = appHelper.login(emailField.text, passwordField.text)
        if (result.status) {
            settings.email = emailField.text
            var account = JSON.parse(result.value).account || {}
            CentralManager.cloud = true
            CentralManager.currentAuthor = account.name !== undefined ? String(account.name) : ""
            if (appHelper.connectToServer(true)) {
                signingIn = false
                dialogBase.close()
                return
            }
            error = qsTr("Unable to connect to server. Please try again later...")
        } else {
            error = String(result.message)
        }
        signingIn = false
    }

    function continueLocally() {
        if (busy)
            return
        startingLocal = true
        // The open dialog is shown as soon as the service is up: built already, or built now
        // while the service starts.
        dialogBase.prepare("open")
        if (!appHelper.connectToServer(false)) {
            dialogBase.prepare("")
            error = qsTr("Unable to start the local server.")
            startingLocal = false
            return
        }
        startingLocal = false
        CentralManager.cloud = false
        dialogBase.close()
    }

    Settings {
        id: settings

        property string email: ""
    }

    // Once this dialog stands, the open dialog is built, hidden, for local storage.
    Connections {
        target: dialog.dialogBase
        ignoreUnknownSignals: true

        function onOpacityChanged() {
            if (dialog.dialogBase.opacity === 1 && !dialog._openPrepared) {
                dialog._openPrepared = true
                dialog.dialogBase.prepare("open")
            }
        }
    }

    Item {
        anchors.fill: parent
        opacity: dialog.error !== "" ? 0.2 : 1
        enabled: dialog.error === ""

        DialogInnerBackground {}

        Text {
            id: header

            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: ApplicationStyle.default_dialog_margin
            text: qsTr("Sign In")
            textFormat: Text.PlainText
            color: ApplicationStyle.dialog_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        RowLayout {
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: ApplicationStyle.default_dialog_margin
            spacing: ApplicationStyle.default_dialog_margin

            ColumnLayout {
                objectName: "cloudPart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Units.dp(10)

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Units.dp(96)
                    Layout.preferredHeight: Units.dp(96)
                    source: "qrc:///qml/images/cloud-storage.png"
                    fillMode: Image.PreserveAspectFit
                }
                DialogLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Tessaro Cloud")
                    font.pixelSize: ApplicationStyle.dialog_header_font_size * 0.8
                }
                DialogLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Projects on remote server")
                }
                DialogLabel { text: qsTr("Email:") }
                DialogTextField {
                    id: emailField

                    objectName: "emailField"
                    Layout.fillWidth: true
                    text: settings.email
                    onAccepted: dialog.signIn()
                }
                DialogLabel { text: qsTr("Password:") }
                DialogTextField {
                    id: passwordField

                    objectName: "passwordField"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    onAccepted: dialog.signIn()
                }
                StyledButton {
                    objectName: "manageAccountButton"
                    Layout.fillWidth: true
                    text: qsTr("Manage Account")
                    onClicked: appHelper.manageAccount()
                }
                DialogLabel {
                    Layout.alignment: Qt.AlignHCenter
                    font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                    text: "Create Account / Forgotten Password"
                }
                Item { Layout.fillHeight: true }
                StyledButton {
                    objectName: "signInButton"
                    Layout.fillWidth: true
                    enabled: !dialog.busy && dialog.error === ""
                    text: dialog.signingIn ? qsTr("Signing In...") : qsTr("Sign In")
                    onClicked: dialog.signIn()
                }
            }

            ColumnLayout {
                objectName: "localPart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Units.dp(10)

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Units.dp(96)
                    Layout.preferredHeight: Units.dp(96)
                    source: "qrc:///qml/images/local-storage.png"
                    fillMode: Image.PreserveAspectFit
                }
                DialogLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Tessaro Offline")
                    font.pixelSize: ApplicationStyle.dialog_header_font_size * 0.8
                }
                DialogLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Projects on your computer")
                }
                Item { Layout.fillHeight: true }
                StyledButton {
                    objectName: "localButton"
                    Layout.fillWidth: true
                    enabled: !dialog.busy && dialog.error === ""
                    text: dialog.startingLocal ? qsTr("Starting local server...")
                                               : qsTr("Continue with local storage")
                    onClicked: dialog.continueLocally()
                }
            }
        }
    }

    ErrorBox {
        objectName: "errorBox"
        visible: dialog.error !== ""
        text: dialog.error
        onDismissed: dialog.error = ""
    }
}
