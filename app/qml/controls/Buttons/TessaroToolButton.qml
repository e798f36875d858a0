import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// A button of the tool bar: its icon above its text, no background.
Button {
    id: button

    onHoveredChanged: if (text !== "" || tooltip !== "") CentralManager.onButtonHoverChanged(button)
    onTooltipChanged: if (hovered) CentralManager.onButtonHoverChanged(button)
    Component.onDestruction: CentralManager.onButtonDestroyed(button)
    onClicked: forceActiveFocus()

    style: ButtonStyle {
        background: Item {}
        label: Column {
            spacing: Units.dp(6)

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(31)
                height: Units.dp(31)
                source: control.iconSource
                opacity: control.pressed ? 0.8 : (control.hovered ? 0.9 : 1)
            }
            Text {
                // At least the icon row's width; a longer label widens the button instead of
                // being cut.
                width: Math.max(Units.dp(48), implicitWidth)
                horizontalAlignment: Text.AlignHCenter
                text: control.text
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
                font.pixelSize: Units.dp(12)
                font.underline: control.checked
            }
        }
    }
}
