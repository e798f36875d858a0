import QtQuick 2.15
import QtQuick.Controls 1.4
import "../../Components"

// The menu of one motif label: the views of the motif, then what changes it.
Menu {
    property int motifId: -1

    MenuItem {
        text: qsTr("Overview")
        onTriggered: CentralManager.showHierarchyViewForMotif = motifId
    }
    MenuItem {
        text: qsTr("Overlap")
        onTriggered: CentralManager.showOverlapViewForMotifId = motifId
    }
    MenuSeparator {}
    MenuItem {
        text: qsTr("Edit")
        enabled: CentralManager.canMutate
        onTriggered: CentralManager.showPreferencesDialogForMotif = motifId
    }
    MenuSeparator {}
    MenuItem {
        text: qsTr("Merge")
        enabled: CentralManager.canMutate
        onTriggered: CentralManager.showMergeDialogForMotifId = motifId
    }
    MenuItem {
        text: qsTr("Duplicate")
        enabled: CentralManager.canMutate
        onTriggered: undoManager.duplicateMotif(motifId)
    }
    MenuSeparator {}
    MenuItem {
        text: qsTr("Delete")
        enabled: CentralManager.canMutate
        onTriggered: undoManager.deleteMotif(motifId)
    }
}
