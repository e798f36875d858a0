import QtQuick 2.15
import "qrc:/qml/Components"
import "qrc:/qml/searchpanel"

// The search panel beside its results panel, as the main screen places them.
Rectangle {
    id: host

    property alias searchPanel: searchPanel
    property alias resultsPanel: resultsPanel

    width: 1100
    height: 760
    color: ApplicationStyle.canvas_background_color

    SearchResultsPanel {
        id: resultsPanel

        x: 0
        width: searchPanel.x
        height: parent.height
    }
    SearchPanel {
        id: searchPanel

        // Slid out of view but for its footer while minimised, as on the main screen.
        x: CentralManager.searchPanelMinimized ? parent.width - implicitMinimizedWidth
                                               : parent.width - width
        width: 420
        height: parent.height
    }
}
