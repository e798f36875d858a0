import QtQuick 2.15

// A repeater that keeps its live delegates in allItems, in the order they were created.
Repeater {
    id: repeater

    property var allItems: []

    onItemAdded: {
        var items = allItems.slice()
        items.push(item)
        allItems = items
    }
    onItemRemoved: {
        allItems = allItems.filter(function (other) { return other !== item })
    }
}
