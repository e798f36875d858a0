import QtQuick 2.15
import QtTest 1.15
import Qt.labs.settings 1.0
import "qrc:/qml/Components"

// The main window's answers to the session's signals, as pictures.
TestCase {
    id: test

    name: "MainWindowPictures"
    when: windowShown

    property var window: null

    // The per-user settings of the test's own settings folder: the introduction is seen.
    Settings {
        id: userSettings
    }

    function initTestCase() {
        userSettings.setValue("showFirstTimeIntro", false)
        CentralManager.showLogin = false
        CentralManager.connected = true
        var component = Qt.createComponent("qrc:/qml/Screens/MainScreen/MainWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { documentRoot: stubRoot })
        window.show()
        tryCompare(window, "visible", true)
        tryCompare(CentralManager, "overlayCount", 0)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function save(name) {
        waitForRendering(window.contentItem)
        wait(400) // stack transitions and fades
        var image = grabImage(window.contentItem)
        if (screenshotFolder !== "")
            image.save(screenshotFolder + "/" + name)
        return image
    }

    function test_1_notification() {
        tpjFile.notifyUser("Anna joined the project. <b>Markup</b> stays as written.")
        var box = findChild(window.contentItem, "notificationBox")
        verify(box.visible)
        save("mainwindow-notification.png")
        mouseClick(findChild(box, "messageOk"))
        verify(!box.visible)
    }

    function test_2_error() {
        tpjFile.errorOccurred(new Array(60).join("The service refused the change. ") + "END")
        var box = findChild(window.contentItem, "errorBox")
        verify(box.visible)
        verify(findChild(box, "messageText").text.length === 503)
        save("mainwindow-error.png")
        mouseClick(findChild(box, "messageOk"))
        tryCompare(box, "visible", false)
    }

    function test_3_reconnecting() {
        CentralManager.region = ""
        tpjFile.disconnected()
        tryCompare(window, "overlayShown", true)
        save("mainwindow-reconnecting.png")
        tpjFile.connected()
        tryCompare(window, "overlayShown", false)
    }

    function test_4_otherSession() {
        tpjFile.closedDueToAnotherSession()
        tryCompare(window, "overlayShown", true)
        compare(findChild(window.contentItem, "connectionLostText").text,
                "Connection lost because another session has been started.\nThis client will not reconnect.")
        save("mainwindow-other-session.png")
    }
}
