import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Components"

// A switch with its label on the right.
RowLayout {
    id: row

    property alias checked: control.checked
    property alias text: label.text
    readonly property alias control: control

    Layout.fillWidth: true

    Switch {
        id: control

        objectName: row.objectName + "Control"
    }
    Text {
        id: label

        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: ApplicationStyle.default_text_color

        MouseArea {
            anchors.fill: parent
            onClicked: control.checked = !control.checked
        }
    }
}
