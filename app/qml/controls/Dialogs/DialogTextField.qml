import QtQuick 2.15
import "../../Components"
import ".."

// The text field of the dialogs.
StyledTextField {
    fontSize: ApplicationStyle.dialog_text_font_size
}
