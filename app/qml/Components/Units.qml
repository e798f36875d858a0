pragma Singleton
import QtQuick 2.15

// Density units: every size written in dp is dp(value), the value times _dp.
QtObject {
    // Dots per millimetre of the screen; the main window sets it.
    property real __pixelDensity: 1.0
    readonly property int dpi: __pixelDensity * 25.4
    readonly property real _dp: Math.max(1, dpi / 160)

    function dp(value) {
        return value * _dp
    }
}
