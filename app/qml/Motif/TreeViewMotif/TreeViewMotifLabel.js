.pragma library

// What a tree label does, shared by all labels: a function declared in the label itself would be
// made anew for each of a tree's many labels.

// A label's count text: its own count, and the count with the children's codings after it when
// the two differ. The notice count is read only so that a binding on this recounts after each of
// the tree's notices.
function codingText(tpjFile, motifId, numberOfCodings, noticeCount) {
    var own = tpjFile.highlightsCountForMotif(motifId)
    var total = tpjFile.highlightsCountForMotifWithChildren(motifId)
    return own !== total ? "%1 (%2)".arg(numberOfCodings).arg(total) : "%1".arg(numberOfCodings)
}

function makeDropArea(label) {
    if (label._dropArea === null)
        label._dropArea = Qt.createComponent("TreeViewMotifDropArea.qml").createObject(label, {
            label: label
        })
}

// Makes the tool tip while the pointer is over the label or the tip fades out, and drops it
// after.
function updateToolTip(label, mouseArea) {
    var wanted = label.host !== null && (mouseArea.containsMouse || label._tipShown)
    if (wanted && label._toolTipHolder === null) {
        label._toolTipHolder = Qt.createComponent("TreeViewMotifToolTip.qml").createObject(label, {
            label: label,
            mouseArea: mouseArea,
            menuOpen: Qt.binding(function() { return label.menuOpen })
        })
        label._toolTipHolder.tipShownChanged.connect(function(shown) {
            label._tipShown = shown
            updateToolTip(label, mouseArea)
        })
    } else if (!wanted && label._toolTipHolder !== null) {
        var holder = label._toolTipHolder
        label._toolTipHolder = null
        label._tipShown = false
        holder.destroy()
    }
}

function openMenu(label) {
    if (label.menu === null) {
        label.menu = Qt.createComponent("TreeViewMotifMenu.qml").createObject(label, {
            motifId: Qt.binding(function() { return label.motifId })
        })
        label.menu.aboutToHide.connect(function() { label.menuOpen = false })
    }
    label.menuOpen = true
    label.menu.popup()
}

// While dragged the label's body is drawn on the tree's own item, above every entry (the tree is
// told that drags have begun); when the drag ends it goes back to its place.
function liftForDrag(label, body, lifted) {
    var host = label.host
    if (host === null)
        return
    if (lifted) {
        host.dropAreasWanted = true
        var position = body.mapToItem(host, 0, 0)
        body.parent = host
        body.x = position.x
        body.y = position.y
        body.z = 2
    } else {
        body.parent = label
        body.x = 0
        body.y = 0
        body.z = 0
    }
}
