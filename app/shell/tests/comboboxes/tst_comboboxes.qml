import QtQuick 2.15
import QtQuick.Controls 1.4
import QtTest 1.15
import "qrc:/qml/controls/ComboBoxes"
import "qrc:/qml/Screens/QueryScreen"
import "qrc:/qml/searchpanel"

// The application's combo boxes in a document that a Loader makes asynchronously, as the main
// window makes its first-row dialogs: each drop-down lists its entries in the model's order, and
// the chosen index names the model's entry, picked with the keys or in the open drop-down.
Item {
    id: scene

    width: 640
    height: 240

    Loader {
        id: loader

        anchors.fill: parent
        asynchronous: true
        sourceComponent: Component {
            Column {
                property alias arrowBox: arrowBox
                property alias whiteBox: whiteBox
                property alias criterion: criterion
                property alias criteriaRow: criteriaRow

                x: 10
                y: 10
                width: 600
                spacing: 8

                Row {
                    spacing: 8

                    ArrowComboBox {
                        id: arrowBox

                        width: 160
                        model: ["Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                            "Golf", "Hotel", "India"]
                        currentIndex: 4
                    }

                    WhiteComboBox {
                        id: whiteBox

                        width: 160
                        textRole: "name"
                        model: ListModel {
                            ListElement { name: "Text" }
                            ListElement { name: "Number" }
                            ListElement { name: "Date" }
                            ListElement { name: "Yes/No" }
                            ListElement { name: "List" }
                            ListElement { name: "Link" }
                        }
                    }
                }

                QueryCriterionDelegate {
                    id: criterion

                    width: 600
                    highlightAuthors: [{ text: "ada", value: "ada" }]
                    motifAuthors: [{ text: "bob", value: "bob" }]
                }

                CriteriaRow {
                    id: criteriaRow

                    width: 600
                    metadataKeys: [{ key: "Age" }, { key: "Region" }]
                }
            }
        }
    }

    TestCase {
        id: test

        name: "ComboBoxes"
        when: windowShown

        // The texts of the entries in a box's drop-down menu, in the menu's order.
        function menuTexts(box) {
            var texts = []
            for (var i = 0; i < box.__popup.items.length; ++i)
                texts.push(box.__popup.items[i].text)
            return texts
        }

        // The drawn entry of the open drop-down that shows `text`.
        function drawnEntry(item, text) {
            if (!item)
                return null
            if (item.text === text && item.visible && item.width > 0)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = drawnEntry(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function save(item, name) {
            var image = grabImage(item)
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name)
        }

        function initTestCase() {
            tryCompare(loader, "status", Loader.Ready, 5000)
            tryCompare(loader.item.criterion, "ready", true)
            wait(50)
        }

        function test_entriesFollowTheModel_data() {
            return [
                { tag: "arrow box", box: "arrowBox",
                  texts: ["Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India"] },
                { tag: "white box", box: "whiteBox",
                  texts: ["Text", "Number", "Date", "Yes/No", "List", "Link"] },
                { tag: "query row type", box: "criterion",
                  texts: ["Property", "Highlight Author", "Motif Author", "Highlight Date (yyyy-mm-dd)",
                      "Motif Date (yyyy-mm-dd)", "Group", "Source Title"] },
                { tag: "search row property", box: "criteriaRow",
                  texts: ["-", "Author", "Motif", "Group", "Age", "Region"] }
            ]
        }

        function test_entriesFollowTheModel(data) {
            var box = data.box === "criterion" ? loader.item.criterion.propertyTypeBox
                    : data.box === "criteriaRow" ? loader.item.criteriaRow.propertyBox
                    : loader.item[data.box]
            mouseClick(box)
            tryCompare(box.__popup, "__popupVisible", true)
            compare(menuTexts(box), data.texts)
            for (var i = 0; i < data.texts.length; ++i)
                compare(box.textAt(i), data.texts[i])
            // The open drop-down draws its last entry below its first once it has laid them out.
            var content = box.__popup.__contentItem
            tryVerify(function () {
                var first = drawnEntry(content, data.texts[0])
                var last = drawnEntry(content, data.texts[data.texts.length - 1])
                return first !== null && last !== null
                        && last.mapToItem(null, 0, 0).y > first.mapToItem(null, 0, 0).y
            })
            save(content, "comboboxes-" + data.tag.replace(/ /g, "-") + ".png")
            box.__popup.__dismissAndDestroy()
            tryCompare(box.__popup, "__popupVisible", false)
        }

        function test_chosenIndexNamesTheModelsEntry() {
            var arrowBox = loader.item.arrowBox
            compare(arrowBox.currentText, "Echo")

            // A query row's type, picked with the keys: "Highlight Author" queries by highlight author.
            var criterion = loader.item.criterion
            var typeBox = criterion.propertyTypeBox
            typeBox.forceActiveFocus()
            for (var presses = 0; presses < 2 && typeBox.currentIndex < 1; ++presses)
                keyClick(Qt.Key_Down)
            compare(typeBox.currentIndex, 1)
            compare(typeBox.currentText, "Highlight Author")
            compare(criterion.serializeQuery().property, "HA")
            save(scene, "comboboxes-query-row-highlight-author.png")

            // A search row's property, clicked in the open drop-down.
            var row = loader.item.criteriaRow
            var propertyBox = row.propertyBox
            mouseClick(propertyBox)
            tryCompare(propertyBox.__popup, "__popupVisible", true)
            // Once the drop-down has laid out its list, "Group" is drawn below the first entry.
            var entry = null
            tryVerify(function () {
                var first = drawnEntry(propertyBox.__popup.__contentItem, "-")
                entry = drawnEntry(propertyBox.__popup.__contentItem, "Group")
                return first !== null && entry !== null
                        && entry.mapToItem(null, 0, 0).y > first.mapToItem(null, 0, 0).y
            })
            // The drop-down picks the entry under the pointer.
            mouseMove(entry, entry.width / 2, entry.height / 2)
            mouseClick(entry)
            tryCompare(propertyBox.__popup, "__popupVisible", false)
            compare(propertyBox.currentText, "Group")
            compare(row.kind, 3)
        }
    }
}
