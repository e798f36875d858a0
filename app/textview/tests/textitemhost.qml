import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/Source"

// The source text item on a plain page, as a panel holds it.
Rectangle {
    id: host

    property alias textEdit: textEdit

    width: 520
    height: 160
    color: "white"

    TessaroTextEdit {
        id: textEdit

        objectName: "textEdit"
        x: 10
        y: 10
        width: 500
        height: Math.max(preferredHeight, 20)
        color: "black"
    }
}
