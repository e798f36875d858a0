import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// The interface's orange button with black text.
Button {
    id: button

    property color color: ApplicationStyle.orrange_button_color

    onHoveredChanged: if (text !== "" || tooltip !== "") CentralManager.onButtonHoverChanged(button)
    Component.onDestruction: CentralManager.onButtonDestroyed(button)

    style: ButtonStyle {
        background: Rectangle {
            color: !control.enabled ? Qt.darker(button.color, 1.8)
                                    : control.pressed ? Qt.darker(button.color, 1.2)
                                                      : control.hovered ? Qt.lighter(button.color, 1.3)
                                                                        : button.color
            Behavior on color {
                ColorAnimation { duration: 150 }
            }
        }
        label: Text {
            text: control.text
            textFormat: Text.PlainText
            color: "black"
            font.pixelSize: Units.dp(16)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            leftPadding: ApplicationStyle.default_margin
            rightPadding: ApplicationStyle.default_margin
        }
    }
}
