import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Components"

// One line of dialog text.
Label {
    color: ApplicationStyle.source_text_color
    font.pixelSize: ApplicationStyle.dialog_text_font_size
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
}
