import QtQuick 2.15
import QtQuick.Controls 1.4

// The drop-down every combo box of the application builds on. Quick Controls 1 fills the
// drop-down's menu when the box completes, one entry per model row, inserting each at its row as
// it is made. Inside a document that is loaded asynchronously the entries are made
// asynchronously too and finish out of order, and an entry whose row lies past the entries made
// so far is appended: the menu would list them shuffled, and currentIndex, currentText, textAt()
// and find() would not match the model. This box waits until the loading is over and then makes
// its entries again, at once and in the model's order.
ComboBox {
    id: box

    // The model's number of rows.
    function __modelLength() {
        var rows = model
        if (!rows)
            return 0
        if (typeof rows === "number")
            return rows
        if (rows.length !== undefined)
            return rows.length
        if (rows.count !== undefined)
            return rows.count
        return rows.rowCount ? rows.rowCount() : 0
    }

    // Waits for the loading to end when the menu's entries are being made asynchronously.
    function __awaitEntries() {
        if (__popup.ready && __popup.items.length < __modelLength())
            entriesTimer.restart()
    }

    // Makes the menu's entries again once objects are made at once here, that is once the
    // loading is over; until then it tries again later.
    function __remakeEntries() {
        if (!__popup.ready || __modelLength() === 0)
            return
        loadingProbe.active = true
        var loading = loadingProbe.count === 0
        loadingProbe.active = false
        if (loading) {
            entriesTimer.restart()
            return
        }
        __popup.ready = false
        __popup.resolveTextValue(textRole)
        __popup.ready = true
        __popup.resolveTextValue(textRole)
        // The chosen text followed the entry that is gone.
        __popup.updateSelectedText()
    }

    onModelChanged: __awaitEntries()
    Component.onCompleted: __awaitEntries()

    Timer {
        id: entriesTimer

        interval: 0
        onTriggered: box.__remakeEntries()
    }

    // Makes its one object at once only when no asynchronous loading encloses the box.
    Instantiator {
        id: loadingProbe

        active: false
        model: 1

        QtObject {}
    }
}
