import QtQuick 2.15
import QtQuick.Controls 1.4

ApplicationWindow {
    id: mainWindow

    title: "Tessaro"
    width: 1280
    height: 800
    visible: true
}
