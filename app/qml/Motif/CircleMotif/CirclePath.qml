import QtQuick 2.15
import Tessaro 1.4

// The children of one motif spread evenly on an ellipse around its circle.
PathView {
    id: path

    property string type: "path"
    property int level: 0
    property int parentMotifId: -1
    property bool expanded: false

    interactive: false
    model: MotifProxyModel {
        parentMotifId: path.parentMotifId
    }
    path: Ellipse {
        width: path.width
        height: path.height
    }
}
