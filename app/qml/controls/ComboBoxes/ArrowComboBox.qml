import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"
import "../../Components/Utils.js" as Utils

// A drop-down with an arrow image at its right.
OrderedComboBox {
    id: box

    property string tooltip: ""

    onHoveredChanged: if (currentText !== "" || tooltip !== "") CentralManager.onButtonHoverChanged(box)
    Component.onDestruction: CentralManager.onButtonDestroyed(box)

    style: ComboBoxStyle {
        dropDownButtonWidth: Units.dp(40)
        background: Rectangle {
            color: ApplicationStyle.textfield_background_color

            Image {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // Narrow boxes keep half their width for the text.
                width: Math.min(Units.dp(40), control.width / 2)
                height: Units.dp(20)
                fillMode: Image.PreserveAspectFit
                source: Utils.iconSource("drop_down_arrow", false)
            }
        }
        label: Text {
            visible: !control.editable
            text: box.shortened !== undefined && box.shortened !== "" ? box.shortened
                                                                       : control.currentText
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: ApplicationStyle.default_text_color
            font.pixelSize: Units.dp(13)
        }
    }
}
