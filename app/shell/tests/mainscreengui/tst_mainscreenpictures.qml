import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The main window with the built main screen, tool bar, introduction, preferences and about box,
// driven by mouse clicks, as pictures.
TestCase {
    id: test

    name: "MainScreenPictures"
    when: windowShown

    property var window: null

    function initTestCase() {
        CentralManager.showLogin = false
        CentralManager.connected = true
        CentralManager.darkTheme = true
        CentralManager.showIntroSlider = true
        tpjFile.isOpened = true
        var component = Qt.createComponent("qrc:/qml/Screens/MainScreen/MainWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        window.show()
        tryCompare(window, "visible", true)
    }

    function cleanupTestCase() {
        CentralManager.darkTheme = true
        tpjFile.isOpened = false
        window.destroy()
    }

    function save(name) {
        waitForRendering(window.contentItem)
        wait(400) // fades and step changes
        var image = grabImage(window.contentItem)
        if (screenshotFolder !== "")
            image.save(screenshotFolder + "/" + name)
        return image
    }

    function dialog(row) {
        var loader = findChild(window.contentItem, row)
        return loader ? loader.item : null
    }

    function test_1_introduction() {
        tryVerify(function () { return findChild(window.contentItem, "introNext") !== null }, 5000)
        save("intro-step1.png")
        var next = findChild(window.contentItem, "introNext")
        for (var i = 0; i < 10; ++i)
            mouseClick(next)
        tryCompare(findChild(window.contentItem, "introHeading"), "text", "Return to Main View")
        mouseClick(findChild(window.contentItem, "introClose"))
        tryCompare(CentralManager, "showIntroSlider", false, 3000)
        tryCompare(CentralManager, "overlayCount", 0)
    }

    function test_2_mainScreen() {
        verify(findChild(window.contentItem, "statusBar"))
        verify(findChild(window.contentItem, "homeButton"))
        save("mainscreen-dark.png")
        mouseClick(findChild(window.contentItem, "viewButton"))
        var viewMenu = findChild(window.contentItem, "viewMenu")
        verify(viewMenu.opened)
        save("mainscreen-view-menu.png")
        viewMenu.close()
    }

    function test_3_preferences() {
        mouseClick(findChild(window.contentItem, "settingsButton"))
        mouseClick(findChild(window.contentItem, "generalPreferencesEntry"))
        tryVerify(function () { return findChild(window.contentItem, "lightSwitch") !== null }, 3000)
        save("preferences.png")
        mouseClick(findChild(window.contentItem, "lightSwitch"))
        mouseClick(findChild(window.contentItem, "saveButton"))
        tryCompare(CentralManager, "overlayCount", 0)
        verify(!CentralManager.darkTheme)
        save("mainscreen-light.png")
    }

    function test_4_about() {
        mouseClick(findChild(window.contentItem, "helpButton"))
        mouseClick(findChild(window.contentItem, "aboutEntry"))
        tryVerify(function () { return findChild(window.contentItem, "licencesText") !== null }, 3000)
        save("about.png")
        mouseClick(findChild(window.contentItem, "okButton"))
        tryCompare(CentralManager, "overlayCount", 0)
    }
}
