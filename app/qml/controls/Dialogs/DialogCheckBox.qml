import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../../Components"

// A check box of a dialog: its label in the dialog's text colour and size, as a DialogLabel, so
// that it reads on the dialog's background in either theme.
CheckBox {
    style: CheckBoxStyle {
        label: Text {
            text: control.text
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_text_font_size
            textFormat: Text.PlainText
        }
    }
}
