import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Components"
import "../controls/ComboBoxes"

// One further search criterion: a property ("-", Author, Motif, Group or a metadata key), an
// operator and a value.
RowLayout {
    id: row

    property var motifs: []
    property var authors: []
    property var groups: []
    property var metadataKeys: []
    readonly property int predefinedCount: 4
    readonly property alias propertyBox: propertyBox
    readonly property alias operatorBox: operatorBox
    readonly property alias valueBox: valueBox
    // 0 "-", 1 Author, 2 Motif, 3 Group, then the keys.
    readonly property int kind: propertyBox.currentIndex
    readonly property var propertyItems: {
        var items = ["-", qsTr("Author"), qsTr("Motif"), qsTr("Group")]
        for (var i = 0; i < metadataKeys.length; ++i)
            items.push(metadataKeys[i].key)
        return items
    }
    readonly property var valueItems: {
        if (kind === 1)
            return authors
        if (kind === 2)
            return motifs
        if (kind === 3)
            return groups
        if (kind >= predefinedCount) {
            var values = tpjFile.metadataValues(metadataKeys[kind - predefinedCount].keyId)
            var items = []
            for (var i = 0; i < values.length; ++i)
                items.push({text: String(values[i].value), value: values[i].value})
            return items
        }
        return []
    }

    signal changed()

    function serialise() {
        if (kind <= 0)
            return null
        var item = valueBox.currentIndex >= 0 && valueBox.currentIndex < valueItems.length
                 ? valueItems[valueBox.currentIndex] : null
        return {
            author: kind === 1,
            motif: kind === 2,
            motifGroup: kind === 3,
            property: kind >= predefinedCount ? metadataKeys[kind - predefinedCount].keyId : null,
            value: item !== null ? (kind >= predefinedCount ? item.text : item.value) : null,
            operator: operatorBox.currentText
        }
    }

    function clear() {
        propertyBox.currentIndex = 0
        valueBox.currentIndex = -1
        operatorBox.currentIndex = 0
    }

    function restore(criterion) {
        var index = 0
        if (criterion.author)
            index = 1
        else if (criterion.motif)
            index = 2
        else if (criterion.motifGroup)
            index = 3
        else {
            for (var k = 0; k < metadataKeys.length; ++k) {
                if (metadataKeys[k].keyId === criterion.property)
                    index = predefinedCount + k
            }
        }
        propertyBox.currentIndex = index
        operatorBox.currentIndex = Math.max(0, operatorBox.model.indexOf(criterion.operator))
        for (var i = 0; i < valueItems.length; ++i) {
            var stored = index >= predefinedCount ? valueItems[i].text : valueItems[i].value
            if (String(stored) === String(criterion.value)) {
                valueBox.currentIndex = i
                break
            }
        }
    }

    OrderedComboBox {
        id: propertyBox

        objectName: "propertyBox"
        Layout.fillWidth: true
        property string tooltip: qsTr("Select property type.")

        model: row.propertyItems
        onActivated: {
            if (index === 0)
                valueBox.currentIndex = -1
            row.changed()
        }
    }
    OrderedComboBox {
        id: operatorBox

        objectName: "operatorBox"
        Layout.preferredWidth: 50
        model: row.kind >= 1 && row.kind <= 3 ? ["=", "!="] : ["=", "!=", ">", ">=", "<", "<="]
        onActivated: row.changed()
    }
    OrderedComboBox {
        id: valueBox

        objectName: "valueBox"
        Layout.fillWidth: true
        enabled: row.kind > 0
        model: row.valueItems
        property string tooltip: qsTr("Select property value.")

        textRole: "text"
        onActivated: row.changed()
    }
}
