import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

// The item that carries a dragged selection: where the selection ends, its size and its fade.
TestCase {
    id: test

    name: "TextDragItem"

    TextDragItem {
        id: dragItem
    }

    function test_end_data() {
        return [
            { tag: "a selection", start: 5, length: 7, end: 12 },
            { tag: "nothing selected", start: 0, length: 0, end: 0 },
            { tag: "never before the text", start: -10, length: 3, end: 0 }
        ]
    }

    function test_end(data) {
        dragItem.start = data.start
        dragItem.length = data.length
        compare(dragItem.end(), data.end)
    }

    function test_startsEmptyAt48Dp() {
        var fresh = Qt.createQmlObject("import \"qrc:/qml/Components\"; TextDragItem {}", test)
        compare(fresh.start, 0)
        compare(fresh.length, 0)
        compare(fresh.end(), 0)
        compare(fresh.width, Units.dp(48))
        compare(fresh.height, Units.dp(48))
        compare(fresh.opacity, 0)
        compare(fresh.Drag.keys, ["text"])
        fresh.destroy()
    }

    // Shown and hidden over 200 ms.
    function test_fades() {
        dragItem.opacity = 1
        wait(60)
        verify(dragItem.opacity > 0 && dragItem.opacity < 1, String(dragItem.opacity))
        tryCompare(dragItem, "opacity", 1, 400)
        dragItem.opacity = 0
        wait(60)
        verify(dragItem.opacity > 0 && dragItem.opacity < 1, String(dragItem.opacity))
        tryCompare(dragItem, "opacity", 0, 400)
    }
}
