import QtQuick 2.15
import Tessaro 1.4

// The children of one motif spread evenly on an ellipse around its circle. Until it knows its
// motif (a delegate gets its row after it is made) it shows nothing: the proxy would otherwise
// hold every top-level motif. While not active it holds no children either: a child's path is
// active only while the child is expanded, so a large canvas makes no grandchildren until one is
// shown. The proxy is made when the path first needs it.
PathView {
    id: path

    property string type: "path"
    property int level: 0
    property int parentMotifId: -1
    property bool expanded: false
    property bool active: true
    property MotifProxyModel childMotifs: null
    readonly property bool _showsChildren: active && parentMotifId > 0

    function _makeModel() {
        if (_showsChildren && childMotifs === null)
            childMotifs = proxyComponent.createObject(path)
    }

    interactive: false
    model: _showsChildren ? childMotifs : null
    path: Ellipse {
        width: path.width
        height: path.height
    }

    on_ShowsChildrenChanged: _makeModel()
    Component.onCompleted: _makeModel()

    Component {
        id: proxyComponent

        MotifProxyModel {
            parentMotifId: path.parentMotifId
        }
    }
}
