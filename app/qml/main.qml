import QtQuick 2.15
import Tessaro 1.2
import "Components"
import "Screens/MainScreen"

// The root document: it owns the main window, created hidden, and the splash, which shows the
// main window when its time is up.
QtObject {
    id: root

    property TessaroWindow mainWindow: MainWindow {
        objectName: "mainWindow"
        visible: false
    }

    property Splash splash: Splash {
        objectName: "splash"
        onTimeout: root.mainWindow.show()
    }
}
