import QtQuick 2.15
import "../../Components"

// The drop area over one tree label, made when the first drag comes over the tree: a motif drag
// moves the dragged motif under the label's motif when the tree allows it, a text drag codes the
// text with the label's motif. Disabled while the label itself is dragged.
DropArea {
    id: dropArea

    property Item label: null
    // The motif that a motif drag would move here; -1 for other drags.
    property int draggedMotifId: -1

    function hasKey(keys, key) {
        return keys !== undefined && keys !== null && Array.prototype.indexOf.call(keys, key) >= 0
    }

    objectName: "treeLabelDrop" + label.motifId
    anchors.fill: parent
    enabled: !label.isDragging
    keys: ["motif", "text"]

    onEntered: {
        draggedMotifId = -1
        if (!CentralManager.canMutate) {
            drag.accepted = false
            return
        }
        if (hasKey(drag.keys, "motif")) {
            var dragged = drag.source && drag.source.motifId !== undefined ? drag.source.motifId
                                                                           : -1
            if (dragged > 0 && tpjFile.canReparent(dragged, label.motifId)) {
                draggedMotifId = dragged
                return
            }
            drag.accepted = false
            return
        }
        drag.accepted = hasKey(drag.keys, "text")
    }
    onDropped: {
        if (!CentralManager.canMutate)
            return
        if (draggedMotifId > 0) {
            var motif = tpjFile.motif(draggedMotifId)
            draggedMotifId = -1
            motif.parentMotifId = label.motifId
            undoManager.updateMotif(motif)
            return
        }
        if (hasKey(drop.keys, "text") && drop.source) {
            var highlight = instantiator.highlight()
            highlight.start = drop.source.start
            highlight.length = drop.source.length
            highlight.questionId = drop.source.questionId
            highlight.sourceId = drop.source.sourceId
            highlight.motifId = label.motifId
            undoManager.addHighlight(highlight)
        }
    }
    onExited: draggedMotifId = -1
}
