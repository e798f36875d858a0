import QtQuick 2.15
import Tessaro 1.4

// The children of one motif spread evenly on an ellipse around its circle. Until it knows its
// motif (a delegate gets its row after it is made) it shows nothing: the proxy would otherwise
// hold every top-level motif.
PathView {
    id: path

    property string type: "path"
    property int level: 0
    property int parentMotifId: -1
    property bool expanded: false
    readonly property MotifProxyModel childMotifs: MotifProxyModel {
        parentMotifId: path.parentMotifId
    }

    interactive: false
    model: parentMotifId > 0 ? childMotifs : null
    path: Ellipse {
        width: path.width
        height: path.height
    }
}
