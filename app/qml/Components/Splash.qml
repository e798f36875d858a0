import QtQuick 2.15
import QtQuick.Window 2.15

// The start-up picture, centred on the screen; it hides itself after timeoutInterval and then
// emits timeout.
Window {
    id: splash

    property int timeoutInterval: 2000

    signal timeout()

    flags: Qt.SplashScreen
    modality: Qt.ApplicationModal
    color: "transparent"
    width: image.sourceSize.width
    height: image.sourceSize.height
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2

    Component.onCompleted: visible = true

    Image {
        id: image

        source: "qrc:///qml/images/splash.png"
    }

    Timer {
        interval: splash.timeoutInterval
        running: true
        onTriggered: {
            splash.visible = false
            splash.timeout()
        }
    }
}
