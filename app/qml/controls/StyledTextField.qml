import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "../Components"

// The interface's text field.
TextField {
    id: field

    property bool clearIfWhitespaceOnlyOnEditingFinished: false
    property real fontSize: ApplicationStyle.dialog_text_font_size

    implicitHeight: fontSize + Units.dp(14)
    font.pixelSize: fontSize

    onEditingFinished: {
        if (clearIfWhitespaceOnlyOnEditingFinished && text.trim() === "")
            text = ""
    }

    style: TextFieldStyle {
        textColor: ApplicationStyle.default_text_color
        background: Rectangle {
            color: ApplicationStyle.textfield_background_color
        }
    }
}
