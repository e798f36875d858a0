import QtQuick 2.15
import QtQuick.Layouts 1.15
import Tessaro 1.4
import "../Components"
import "../controls/Buttons"

// How the values of each property are shared out: a bar over all values of the property and a
// gauge per value, over all sources or over the codings of the motifs shown.
Item {
    id: panel

    // The motifs whose codings count while the overview is shown for motifs.
    property var motifIds: []
    readonly property color textColour: "#f1f1f1"
    readonly property var palette: [
        "#0069b7", "#b1c901", "#424242", "#ff9c00", "#00c3b7", "#3fc00d", "#e60081", "#a2a2a2",
        "#ab016c", "#1abee3", "#b68407", "#e541b4", "#b115be", "#133b5e", "#c00000", "#987677",
        "#5c9805", "#db0000", "#705655", "#f8d300", "#60507f", "#a3b9c7", "#c9bdb1", "#922635",
        "#016f94"
    ]

    objectName: "metadataSummaryPanelRoot"

    function rowColour(index) {
        return palette[index % palette.length]
    }

    function percent(valueFactor) {
        return Math.round(Number(valueFactor) * 100)
    }

    function overview(keyId) {
        return CentralManager.showMetadataForMotif
                ? tpjFile.metadataOverviewForKeyAndMotifId(keyId, panel.motifIds)
                : tpjFile.metadataOverviewForKeyId(keyId)
    }

    // Every row asks the session again.
    function refresh() {
        keyList.model = null
        keyList.model = keyModel
    }

    Connections {
        target: CentralManager
        function onNotifyMetadataUpdated(isKey, id) {
            if (panel.visible)
                panel.refresh()
        }
    }

    MetadataKeyModel {
        id: keyModel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_margin
        spacing: ApplicationStyle.default_margin

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            IconButton {
                objectName: "closeButton"
                visible: !CentralManager.showMetadataForMotif
                iconSource: "qrc:///qml/images/delete.png"
                onClicked: {
                    CentralManager.showMetadataPanel = false
                    CentralManager.showMetadataOverviewPanel = false
                }
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Properties Overview")
                textFormat: Text.PlainText
                color: panel.textColour
                font.pixelSize: Units.dp(25)
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "closeOverviewButton"
                visible: !CentralManager.showMetadataForMotif
                iconSource: "qrc:///qml/images/icon_metadata_overview_close.png"
                tooltip: qsTr("Close Overview")
                onClicked: CentralManager.showMetadataOverviewPanel = false
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: panel.textColour
            opacity: 0.5
        }

        ListView {
            id: keyList

            objectName: "keyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Units.dp(20)
            clip: true
            model: keyModel
            delegate: keySummary
        }
    }

    Component {
        id: keySummary

        Column {
            id: summary

            readonly property var rows: panel.overview(model.keyId)

            objectName: "keySummary_" + String(model.key)
            width: ListView.view.width
            spacing: Units.dp(4)

            Text {
                width: parent.width
                text: model.key !== undefined ? String(model.key) : ""
                textFormat: Text.PlainText
                color: panel.textColour
                font.pointSize: 20
                elide: Text.ElideRight
            }
            Rectangle {
                id: bar

                objectName: "bar"
                width: parent.width
                height: 12
                radius: 2
                color: "transparent"
                border.width: 1
                border.color: panel.textColour

                Row {
                    anchors.fill: parent

                    Repeater {
                        model: summary.rows
                        delegate: Rectangle {
                            objectName: "segment_" + index
                            width: bar.width * Number(modelData.keyFactor)
                            height: bar.height
                            radius: 1
                            color: panel.rowColour(index)
                        }
                    }
                }
            }
            Repeater {
                model: summary.rows
                delegate: RowLayout {
                    objectName: "valueLine_" + index
                    width: summary.width
                    spacing: Units.dp(6)

                    Rectangle {
                        id: gauge

                        objectName: "gauge"
                        Layout.preferredWidth: Units.dp(50)
                        Layout.preferredHeight: Units.dp(16)
                        radius: Units.dp(3)
                        color: "#f1f1f1"
                        border.width: 1
                        border.color: Qt.darker(panel.rowColour(index), 1.5)

                        Rectangle {
                            objectName: "gaugeFill"
                            x: 1
                            y: 1
                            height: parent.height - 2
                            width: (gauge.width - 1) * panel.percent(modelData.valueFactor) / 100
                            radius: Units.dp(3)
                            color: panel.rowColour(index)
                        }
                    }
                    Text {
                        objectName: "percent"
                        Layout.preferredWidth: Units.dp(38)
                        text: panel.percent(modelData.valueFactor) + "%"
                        textFormat: Text.PlainText
                        color: panel.textColour
                        font.pixelSize: ApplicationStyle.label_font_size
                    }
                    Text {
                        objectName: "valueText"
                        Layout.fillWidth: true
                        text: String(modelData.value) + ": " + modelData.valueOccurrences
                        textFormat: Text.PlainText
                        color: panel.textColour
                        font.pixelSize: ApplicationStyle.label_font_size
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
