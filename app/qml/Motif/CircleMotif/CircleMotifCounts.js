.pragma library

// The notice that coding counts changed. A reload of the counts changes the count of every
// circle at once; passed to Qt.callLater, this one function object makes all those circles send a
// single notice after the burst instead of one each, which every circle would answer.
function notifyCountsChanged(manager) {
    manager.notifyHighlightsCountChanged()
}
