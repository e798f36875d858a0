import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// A tab of the right column's bars: its text on a rounded top, lit while checked.
Button {
    id: tab

    checkable: false
    property bool checked: false

    onHoveredChanged: if (tooltip !== "") CentralManager.onButtonHoverChanged(tab)
    Component.onDestruction: CentralManager.onButtonDestroyed(tab)

    style: ButtonStyle {
        background: Rectangle {
            implicitWidth: Units.dp(86)
            implicitHeight: Units.dp(26)
            radius: Units.dp(4)
            color: tab.checked ? ApplicationStyle.source_background_color
                               : ApplicationStyle.main_color
            opacity: control.enabled ? 1 : 0.5
        }
        label: Text {
            text: control.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(12)
            font.bold: tab.checked
        }
    }
}
