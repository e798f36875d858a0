import QtQuick 2.15
import "../Components"

// A number of the introduction's navigation row: orange and larger while bold.
Item {
    id: indicator

    property string text: ""
    property bool bold: false
    property real fontSize: bold ? Units.dp(20) : Units.dp(16)

    signal clicked()

    width: Units.dp(40)
    height: Units.dp(40)

    Behavior on fontSize {
        NumberAnimation { duration: 50 }
    }

    Text {
        anchors.centerIn: parent
        text: indicator.text
        textFormat: Text.PlainText
        font.bold: indicator.bold
        font.pixelSize: indicator.fontSize
        color: indicator.bold ? ApplicationStyle.orrange_button_color : "#093c5b"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: indicator.clicked()
    }
}
