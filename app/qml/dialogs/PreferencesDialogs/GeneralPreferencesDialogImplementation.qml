import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"

// The general preferences: text size, column widths, report options and the colour theme. Each
// control starts at the central manager's value; Save stores and applies them all.
Rectangle {
    id: dialog

    property var dialogBase: null
    readonly property var barColours: ["#DA6D06", "#114EA6", "#67D100", "#DA0097", "#CED300"]

    function save() {
        tpjFile.savePreference(CentralManager.preferenceKeys.highlightsColumnWidth,
                               highlightsSlider.value)
        tpjFile.savePreference(CentralManager.preferenceKeys.sourceFontSize, fontSlider.value)
        CentralManager.highlightsColumnWidth = highlightsSlider.value
        CentralManager.sourceFontSize = fontSlider.value
        tpjFile.savePreference(CentralManager.preferenceKeys.generateOverlapViews,
                               overlapSwitch.checked)
        tpjFile.savePreference(CentralManager.preferenceKeys.generateHierarchyViews,
                               hierarchySwitch.checked)
        CentralManager.generateOverlapViews = overlapSwitch.checked
        CentralManager.generateHierarchyViews = hierarchySwitch.checked
        CentralManager.memoColumnSize = memoSlider.value
        CentralManager.darkTheme = !lightSwitch.checked
        close()
    }

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    width: Units.dp(600)
    height: column.height + 2 * ApplicationStyle.default_dialog_margin
    color: ApplicationStyle.dialog_background_color

    Column {
        id: column

        x: ApplicationStyle.default_dialog_margin
        y: ApplicationStyle.default_dialog_margin
        width: parent.width - 2 * ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            text: qsTr("General Preferences")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        DialogLabel { text: qsTr("Source Font Size:") }
        Slider {
            id: fontSlider

            objectName: "fontSlider"
            width: parent.width
            minimumValue: 10
            maximumValue: 24
            stepSize: 1
            value: CentralManager.sourceFontSize
        }
        Text {
            objectName: "fontPreview"
            text: qsTr("I am a preview text!")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.family: ApplicationStyle.source_text_font_family
            font.pointSize: fontSlider.value
        }
        Separator {}

        DialogLabel { text: qsTr("Width of the Highlights Column:") }
        Slider {
            id: highlightsSlider

            objectName: "highlightsSlider"
            width: parent.width
            minimumValue: 30
            maximumValue: 150
            stepSize: 1
            value: CentralManager.highlightsColumnWidth
        }
        Row {
            spacing: ApplicationStyle.default_margin

            DialogLabel { text: qsTr("Preview:") }
            Item {
                objectName: "highlightsPreview"
                anchors.verticalCenter: parent.verticalCenter
                width: highlightsSlider.value + Units.dp(2)
                height: Units.dp(16)
                clip: true

                Row {
                    Repeater {
                        model: dialog.barColours
                        delegate: Rectangle {
                            width: (highlightsSlider.value + Units.dp(2)) / 5
                            height: Units.dp(16)
                            color: modelData
                        }
                    }
                }
                // Only the outer ends are rounded: a mask of the dialog's colour on the corners.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -Units.dp(5)
                    radius: Units.dp(10)
                    color: "transparent"
                    border.width: Units.dp(5)
                    border.color: dialog.color
                }
            }
        }
        Separator {}

        DialogLabel { text: qsTr("Width of the Memos Column:") }
        Slider {
            id: memoSlider

            objectName: "memoSlider"
            width: parent.width
            minimumValue: 100
            maximumValue: 300
            stepSize: 10
            value: CentralManager.memoColumnSize
        }
        Separator {}

        DialogLabel { text: qsTr("Report generation preferences:") }
        Row {
            spacing: ApplicationStyle.default_margin

            Switch {
                id: overlapSwitch

                objectName: "overlapSwitch"
                style: ApplicationStyle.switch_style
                checked: CentralManager.generateOverlapViews
            }
            DialogLabel { text: "Generate overlap views" }
        }
        Row {
            spacing: ApplicationStyle.default_margin

            Switch {
                id: hierarchySwitch

                objectName: "hierarchySwitch"
                style: ApplicationStyle.switch_style
                checked: CentralManager.generateHierarchyViews
            }
            DialogLabel { text: "Generate hierarchy views" }
        }
        Separator {}

        DialogLabel { text: qsTr("Colour theme:") }
        Row {
            spacing: ApplicationStyle.default_margin

            Switch {
                id: lightSwitch

                objectName: "lightSwitch"
                style: ApplicationStyle.switch_style
                checked: !CentralManager.darkTheme
            }
            DialogLabel { text: "Use light theme" }
        }

        Row {
            anchors.right: parent.right
            spacing: ApplicationStyle.default_margin

            StyledButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            StyledButton {
                objectName: "saveButton"
                text: qsTr("Save")
                onClicked: dialog.save()
            }
        }
    }

    component Separator: Rectangle {
        width: column.width
        height: 1
        color: ApplicationStyle.border_color
        opacity: 0.3
    }
}
