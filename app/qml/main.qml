import QtQuick 2.15
import QtQuick.Window 2.15
import Tessaro 1.2

// The root document: it owns the splash and the main window, and shows the main window when the
// splash's time is up. Only the splash is built before the first frame: the main window's
// document and the documents it uses (the shared singletons among them, which importing their
// folder here would compile at once) are compiled off the GUI thread once the splash is on screen,
// then the window is created hidden while the splash shows, so that neither waits for the other.
// A splash or main window document that fails to compile or to build ends the program, as a root
// document that fails to load does.
QtObject {
    id: root

    property TessaroWindow mainWindow: null
    property bool _splashDone: false
    property Component _mainWindowComponent: null
    property Window splash: null

    function _adoptMainWindow(window) {
        mainWindow = window
        if (_splashDone)
            mainWindow.show()
    }

    // From the event loop: an exit asked for while the root document loads would be lost.
    function _fail(what) {
        console.error(what)
        Qt.callLater(Qt.exit, 1)
    }

    function _incubateMainWindow() {
        if (_mainWindowComponent.status === Component.Error) {
            _fail(_mainWindowComponent.errorString())
            return
        }
        var incubator = _mainWindowComponent.incubateObject(root, {
                                                                objectName: "mainWindow",
                                                                visible: false
                                                            })
        if (incubator.status === Component.Ready) {
            _adoptMainWindow(incubator.object)
        } else {
            incubator.onStatusChanged = function (status) {
                if (status === Component.Ready)
                    root._adoptMainWindow(incubator.object)
                else if (status === Component.Error)
                    root._fail("The main window could not be built")
            }
        }
    }

    // Whether the splash could be built.
    function _showSplash() {
        var component = Qt.createComponent(Qt.resolvedUrl("Components/Splash.qml"))
        splash = component.createObject(root, { objectName: "splash" })
        if (!splash) {
            _fail(component.errorString())
            return false
        }
        splash.timeout.connect(function () {
            root._splashDone = true
            if (root.mainWindow)
                root.mainWindow.show()
        })
        return true
    }

    function _buildMainWindow() {
        _mainWindowComponent = Qt.createComponent(Qt.resolvedUrl("Screens/MainScreen/MainWindow.qml"),
                                                  Component.Asynchronous, root)
        if (_mainWindowComponent.status === Component.Loading)
            _mainWindowComponent.statusChanged.connect(_incubateMainWindow)
        else
            _incubateMainWindow()
    }

    // The main window from the event loop, once the splash is on screen.
    Component.onCompleted: {
        if (_showSplash())
            Qt.callLater(_buildMainWindow)
    }
}
