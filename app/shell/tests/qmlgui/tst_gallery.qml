import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/Components"
import "qrc:/qml/controls"
import "qrc:/qml/controls/Buttons"
import "qrc:/qml/controls/ComboBoxes"
import "qrc:/qml/controls/Dialogs"

// The shared controls in both themes, with real mouse events.
TestCase {
    id: test

    name: "Gallery"
    when: windowShown

    Window {
        id: gallery

        width: 560
        height: 420
        visible: true
        color: ApplicationStyle.dialog_background_color

        Column {
            id: column

            x: 20
            y: 20
            spacing: 12

            Row {
                spacing: 12

                StyledButton {
                    id: styledButton

                    objectName: "styledButton"
                    text: "Save"
                    tooltip: "Save the project"
                }
                StyledButton {
                    text: "Disabled"
                    enabled: false
                }
                TessaroToolButton {
                    text: "Home"
                    iconSource: "qrc:///qml/images/tickbox-ticked.png"
                    checked: true
                    checkable: true
                }
                IconButton {
                    iconSource: "qrc:///qml/images/drop_down_arrow.png"
                    tooltip: "More"
                }
            }
            Row {
                spacing: 12

                WhiteComboBox {
                    width: 150
                    model: ["First value", "Second value"]
                }
                ArrowComboBox {
                    width: 170
                    model: ["Alphabetical", "By date"]
                }
            }
            StyledTextField {
                width: 320
                text: "Styled text field"
            }
            DialogTextField {
                width: 320
                placeholderText: "Dialog text field"
            }
            DialogLabel {
                width: 320
                text: "A dialog label that is far too long to fit on its one line"
            }
            Row {
                spacing: 16

                Switch {
                    checked: true
                    style: ApplicationStyle.switch_style
                }
                Switch {
                    checked: false
                    style: ApplicationStyle.switch_style
                }
                CheckBox {
                    checked: true
                    style: ApplicationStyle.check_box_style
                }
                CheckBox {
                    checked: false
                    style: ApplicationStyle.check_box_style
                }
                ProgressBar {
                    width: 160
                    value: 0.6
                    style: ApplicationStyle.progress_bar_style
                }
            }
            AnimatedListView {
                width: 320
                height: 60
                model: ["One row", "Another row"]
                delegate: Text {
                    text: modelData
                    color: ApplicationStyle.default_text_color
                    font.pixelSize: ApplicationStyle.label_font_size
                }
            }
        }
    }

    SignalSpy {
        id: hoverSpy

        target: CentralManager
        signalName: "actionHoverChanged"
    }

    function save(name) {
        waitForRendering(column)
        wait(900) // the list's first population fades in
        var image = grabImage(gallery.contentItem)
        if (screenshotFolder !== "")
            image.save(screenshotFolder + "/" + name)
        return image
    }

    function test_themes() {
        CentralManager.darkTheme = true
        var dark = save("controls-dark.png")
        CentralManager.darkTheme = false
        var light = save("controls-light.png")
        // The window's background follows the theme at once.
        verify(Qt.colorEqual(dark.pixel(5, 5), "#181a5f"), String(dark.pixel(5, 5)))
        verify(Qt.colorEqual(light.pixel(5, 5), "#c8c8f0"), String(light.pixel(5, 5)))
        CentralManager.darkTheme = true
    }

    function test_hoverReportsTooltip() {
        hoverSpy.clear()
        mouseMove(styledButton, styledButton.width / 2, styledButton.height / 2)
        tryCompare(hoverSpy, "count", 1)
        compare(hoverSpy.signalArguments[0][0], true)
        compare(hoverSpy.signalArguments[0][1], "Save")
        compare(hoverSpy.signalArguments[0][2], "Save the project")
        mouseMove(column, 5, column.height - 5)
        tryCompare(hoverSpy, "count", 2)
        compare(hoverSpy.signalArguments[1][0], false)
    }
}
