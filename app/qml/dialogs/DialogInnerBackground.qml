import QtQuick 2.15
import "../Components"

// The surface of a dialog.
Rectangle {
    anchors.fill: parent
    color: ApplicationStyle.dialog_background_color
}
