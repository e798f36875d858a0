import QtQuick 2.15
import Tessaro 1.2
import "Components"
import "Screens/MainScreen"

// The root document: it owns the main window, created hidden, and the splash, which shows the
// main window when its time is up. The main window is built while the splash is on screen, so
// that the splash is not kept waiting for it.
QtObject {
    id: root

    property TessaroWindow mainWindow: null
    property bool _splashDone: false

    property Splash splash: Splash {
        objectName: "splash"
        onTimeout: {
            root._splashDone = true
            if (root.mainWindow)
                root.mainWindow.show()
        }
    }

    property Component _mainWindowComponent: Component {
        MainWindow {
            objectName: "mainWindow"
            visible: false
        }
    }

    function _adoptMainWindow(window) {
        mainWindow = window
        if (_splashDone)
            mainWindow.show()
    }

    Component.onCompleted: {
        var incubator = _mainWindowComponent.incubateObject(root)
        if (incubator.status === Component.Ready) {
            _adoptMainWindow(incubator.object)
        } else {
            incubator.onStatusChanged = function (status) {
                if (status === Component.Ready)
                    root._adoptMainWindow(incubator.object)
            }
        }
    }
}
