import QtQuick 2.15
import "../../Components"
import "TreeViewMotifLabel.js" as Labels

// One motif label of the tree: title with coding count and description on the motif's colour.
// It can be dragged onto another label (drag key "motif"), takes motif and text drops, opens the
// motif's menu and shows the motif's tool tip. The item keeps the label's place in its list while
// the label itself is dragged over the whole tree. A tree has many labels: the menu, the tool tip,
// the drag's attached properties and the drop area are made when first needed (the drop area
// once the tree has seen a drag), and the tree passes on the notices that make labels recount.
Item {
    id: label

    property var dataSource
    property int level: 0
    // The tree's own item: the dragged label and the tool tip are drawn on it. Its
    // countsRevision, when it has one, counts the notices after which labels recount; its
    // dropAreasWanted, when it has one, tells when labels need their drop areas.
    property Item host: null
    // Recounted when the motif, its count or the tree's notice count changes.
    property string codingText: Labels.codingText(tpjFile, motifId, numberOfCodings,
                                                  _countsRevision)
    readonly property int numberOfCodings: dataSource && dataSource.highlightsCount !== undefined
                                           ? dataSource.highlightsCount : 0
    readonly property int motifId: dataSource && dataSource.motifId !== undefined
                                   ? dataSource.motifId : 0
    readonly property string title: dataSource && dataSource.title ? dataSource.title : ""
    readonly property string description: dataSource && dataSource.description
                                          ? dataSource.description : ""
    readonly property color motifColor: dataSource && dataSource.color !== undefined
                                        ? dataSource.color : "white"
    readonly property color textColor: appHelper.contrastFontColor(motifColor)
    readonly property bool isDragging: mouseArea.drag.active
    property bool menuOpen: false
    // The motif menu, made when it first opens.
    property var menu: null
    // The label's tool tip while the pointer is over it (or it fades out); null otherwise.
    readonly property var toolTip: _toolTipHolder ? _toolTipHolder.tip : null
    // A drag that this label would take is over it.
    readonly property bool dropActive: _dropArea !== null && _dropArea.containsDrag
    // The motif that a motif drag over the label would move here; -1 for other drags.
    readonly property int draggedMotifId: _dropArea !== null ? _dropArea.draggedMotifId : -1
    // The tree's count of CentralManager's notifyMotifUpdated and notifyHighlightsCountChanged.
    readonly property int _countsRevision: host !== null && host.countsRevision !== undefined
                                           ? host.countsRevision : 0
    property bool _completed: false
    property Item _toolTipHolder: null
    // The drop area, made once the tree has seen a drag.
    property Item _dropArea: null
    readonly property bool _dropsWanted: host === null || host.dropAreasWanted !== false
    property bool _tipShown: false

    objectName: "treeLabel" + motifId
    // Above its neighbours while a motif drag would move a motif here.
    z: dropActive && draggedMotifId > 0 ? 1 : 0
    implicitWidth: Units.dp(220)
    height: body.height

    // A count that changes after the label is made tells every label to recount; in a tree the
    // tree sends one notice for a whole reload of counts.
    onNumberOfCodingsChanged: {
        if (!_completed)
            return
        if (host !== null && host.countsChanged !== undefined)
            host.countsChanged()
        else
            CentralManager.notifyHighlightsCountChanged()
    }
    on_DropsWantedChanged: if (_completed && _dropsWanted) Labels.makeDropArea(label)
    // The dragged body carries the drag key; the attached drag is made at the first drag.
    onIsDraggingChanged: {
        if (isDragging) {
            body.Drag.keys = ["motif"]
            body.Drag.source = label
        }
        Labels.liftForDrag(label, body, isDragging)
        body.Drag.active = isDragging
    }
    Component.onCompleted: {
        if (_dropsWanted)
            Labels.makeDropArea(label)
        _completed = true
    }

    Rectangle {
        id: body

        objectName: "treeLabelBody" + label.motifId
        width: label.width
        height: title.height + description.height + 0.4 * ApplicationStyle.default_margin
        radius: 2
        antialiasing: false
        color: label.dropActive ? "grey" : label.motifColor

        Behavior on color {
            enabled: CentralManager.animationsOn
            ColorAnimation { duration: 200 }
        }

        Text {
            id: title

            objectName: "labelTitle"
            x: ApplicationStyle.default_margin
            y: 0.2 * ApplicationStyle.default_margin
            width: parent.width - 1.2 * ApplicationStyle.default_margin
            text: "%2 | %1".arg(label.codingText)
                           .arg(label.title !== "" ? label.title : qsTr("(untitled)"))
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: label.textColor
            font.pixelSize: 0.9 * ApplicationStyle.dialog_text_font_size
        }
        Text {
            id: description

            objectName: "labelDescription"
            x: title.x
            y: title.y + title.height
            width: title.width
            text: label.description !== "" ? label.description : qsTr("(no description)")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: label.textColor
            font.pixelSize: 0.6 * ApplicationStyle.dialog_text_font_size
        }

        MouseArea {
            id: mouseArea

            onContainsMouseChanged: Labels.updateToolTip(label, mouseArea)

            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            drag.target: CentralManager.canMutate ? body : null
            drag.threshold: Units.dp(4)
            // The label follows the pointer exactly, so it lands where the pointer is.
            drag.smoothed: false

            onPressed: {
                body.Drag.hotSpot.x = mouse.x
                body.Drag.hotSpot.y = mouse.y
                if (mouse.button === Qt.RightButton)
                    Labels.openMenu(label)
            }
            onPressAndHold: {
                if (!drag.active && mouse.button === Qt.LeftButton)
                    Labels.openMenu(label)
            }
            onReleased: {
                if (drag.active)
                    body.Drag.drop()
            }
            onDoubleClicked: CentralManager.showHierarchyViewForMotif = label.motifId
        }
    }
}
