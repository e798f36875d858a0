import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// A drop-down with the text field's colours; shows the control's "shortened" text when it has
// one.
OrderedComboBox {
    id: box

    property string tooltip: ""

    onHoveredChanged: if (currentText !== "" || tooltip !== "") CentralManager.onButtonHoverChanged(box)
    Component.onDestruction: CentralManager.onButtonDestroyed(box)

    style: ComboBoxStyle {
        background: Rectangle {
            color: ApplicationStyle.textfield_background_color
        }
        label: Text {
            readonly property bool hasShortened: box.shortened !== undefined
            text: hasShortened && box.shortened !== "" ? box.shortened : control.currentText
            textFormat: Text.PlainText
            horizontalAlignment: hasShortened && box.shortened !== "" ? Text.AlignHCenter
                                                                       : Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(12)
        }
    }
}
