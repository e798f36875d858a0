import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/ComboBoxes"

// One criterion of a query: level strip, property type, property, operator, value, junction,
// and the buttons that remove this row or add one after it.
RowLayout {
    id: row

    // The row's place in its list and the list's model (a ListModel of empty rows).
    property int rowIndex: 0
    property int rowCount: 1
    property var rowsModel: null
    // The panel's choices: arrays of {text, value}, and the metadata keys' property maps.
    property var highlightAuthors: []
    property var motifAuthors: []
    property var groups: []
    property var sources: []
    property var metadataKeys: []

    property int level: 0
    // The row has taken its initial state.
    property bool ready: false
    readonly property bool lastRow: rowIndex === rowCount - 1
    readonly property alias propertyTypeBox: typeBox
    readonly property alias propertyBox: propertyBox
    readonly property alias operatorBox: operatorBox
    readonly property alias valueBox: valueBox
    readonly property alias junctionBox: junctionBox
    readonly property alias addButton: addButton
    readonly property alias removeButton: removeButton

    readonly property var propertyTypes: [
        { label: qsTr("Property"), code: "PR", editable: true },
        { label: qsTr("Highlight Author"), code: "HA", editable: false },
        { label: qsTr("Motif Author"), code: "OA", editable: false },
        { label: qsTr("Highlight Date (yyyy-mm-dd)"), code: "HD", editable: true },
        { label: qsTr("Motif Date (yyyy-mm-dd)"), code: "OD", editable: true },
        { label: qsTr("Group"), code: "GR", editable: false },
        { label: qsTr("Source Title"), code: "ST", editable: false }
    ]
    // What a box holds is read from its chosen text, which names the entry whatever its index.
    readonly property var typeLabels: propertyTypes.map(function (type) { return type.label })
    readonly property int propertyType: typeBox.currentIndex < 0
                                        ? -1 : typeLabels.indexOf(typeBox.currentText)
    readonly property var currentKey: propertyType === 0 && propertyBox.currentIndex >= 0
                                      ? metadataKeys.filter(function (key) {
                                          return String(key.key) === propertyBox.currentText
                                      })[0] : undefined
    // The choices of the value box, as {text, value}.
    readonly property var valueChoices: {
        switch (propertyType) {
        case 0:
            return currentKey ? tpjFile.metadataValues(currentKey.keyId).map(function (value) {
                var text = String(value.value)
                return { text: text, value: text }
            }) : []
        case 1: return highlightAuthors
        case 2: return motifAuthors
        case 5: return groups
        case 6: return sources
        default: return []
        }
    }

    // The row's criterion for the query, or null when it lacks what it needs: a property type,
    // a metadata key for "Property", a chosen group or source.
    function serializeQuery() {
        if (propertyType < 0)
            return null
        var type = propertyTypes[propertyType]
        var criterion = {
            level: level,
            operator: operatorBox.currentText,
            junctionOperator: junctionBox.currentText,
            propertyName: propertyBox.currentText,
            property: type.code,
            propertyType: type.code
        }
        if (propertyType === 0) {
            if (!currentKey)
                return null
            criterion.property = currentKey.keyId
            criterion.propertyType = "MD"
        }
        if (propertyType === 5 || propertyType === 6) {
            var choice = valueBox.currentIndex >= 0 ? valueChoices.filter(function (other) {
                return other.text === valueBox.currentText
            })[0] : undefined
            if (choice === undefined)
                return null
            criterion.value = choice.value
        } else {
            criterion.value = valueBox.editable ? valueBox.editText : valueBox.currentText
        }
        return criterion
    }

    spacing: Units.dp(4)

    // A new row has no property type; the box picks its first entry when it completes.
    Component.onCompleted: Qt.callLater(function () {
        typeBox.currentIndex = -1
        ready = true
    })

    Item {
        objectName: "levelStrip"
        Layout.preferredWidth: Units.dp(2)
        Layout.fillHeight: true

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(1)
            height: parent.height
            color: "white"
            opacity: row.level === 1 ? 1 : 0.25
        }

        MouseArea {
            anchors.fill: parent
            anchors.margins: -Units.dp(3)
            onClicked: row.level = row.level === 1 ? 0 : 1
        }
    }

    ArrowComboBox {
        id: typeBox

        objectName: "propertyTypeBox"
        // Too narrow for the labels: the box shows the chosen type's short code.
        property string shortened: row.propertyType >= 0 ? row.propertyTypes[row.propertyType].code : ""
        Layout.preferredWidth: Units.dp(44)
        model: row.typeLabels
        onCurrentIndexChanged: valueBox.editText = ""
    }

    ArrowComboBox {
        id: propertyBox

        objectName: "propertyBox"
        visible: row.propertyType >= 0
        Layout.fillWidth: true
        tooltip: qsTr("Select property...")
        enabled: row.propertyType === 0
        model: row.propertyType === 0 ? row.metadataKeys.map(function (key) { return String(key.key) })
                                      : row.propertyType > 0 ? [row.propertyTypes[row.propertyType].label]
                                                             : []
    }

    ArrowComboBox {
        id: operatorBox

        objectName: "operatorBox"
        visible: row.propertyType >= 0
        Layout.preferredWidth: Units.dp(32)
        model: row.propertyType === 1 || row.propertyType === 2 ? ["=", "!="]
                                                                : ["=", "!=", "<", "<=", ">", ">="]
    }

    ArrowComboBox {
        id: valueBox

        objectName: "valueBox"
        visible: row.propertyType >= 0
        Layout.fillWidth: true
        tooltip: qsTr("Select or input value...")
        editable: row.propertyType >= 0 && row.propertyTypes[row.propertyType].editable
        model: row.valueChoices.map(function (choice) { return choice.text })
    }

    // Keeps the junction and the buttons at the right end while the boxes between are hidden.
    Item {
        visible: row.propertyType < 0
        Layout.fillWidth: true
    }

    ArrowComboBox {
        id: junctionBox

        objectName: "junctionBox"
        Layout.preferredWidth: Units.dp(36)
        model: [" AND", " OR"]
        enabled: !row.lastRow
        opacity: row.lastRow ? 0 : 1

        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    IconButton {
        id: removeButton

        objectName: "removeButton"
        iconSource: "qrc:///qml/images/list_item_delete.png"
        tooltip: qsTr("Remove this criterion.")
        visible: row.rowCount > 1
        enabled: visible
        onClicked: row.rowsModel.remove(row.rowIndex)
    }

    IconButton {
        id: addButton

        objectName: "addButton"
        iconSource: "qrc:///qml/images/list_item_more.png"
        tooltip: qsTr("Add another criterion.")
        visible: row.rowCount < 10
        enabled: visible
        onClicked: row.rowsModel.insert(row.rowIndex + 1, { empty: true })
    }
}
