import QtQuick 2.15

// Stands in for the session's canvas calls, which the motif members of the session answer once
// they are built: the counts and hierarchy answers of the motifs named here.
QtObject {
    property bool isOpened: true
    property var currentProject: null
    property bool isOwner: true
    property int connectedUserCount: 0
    property bool singleQuestionMode: false
    // motif id -> { own, total, visibleChildren }
    property var motifs: ({})

    signal fileOpened()
    signal fileClosed()
    signal newMotifAdded(int motifId)

    function getPreference(key, defaultValue) {
        return defaultValue
    }
    function savePreference(key, value) {
        return true
    }
    function highlightsCountForMotif(motifId) {
        return motifs[motifId] ? motifs[motifId].own : 0
    }
    function highlightsCountForMotifWithChildren(motifId) {
        return motifs[motifId] ? motifs[motifId].total : 0
    }
    function anyVisibleChildren(motifId) {
        return motifs[motifId] ? motifs[motifId].visibleChildren === true : false
    }
    function canReparent(motifId, newParentId) {
        return motifId !== newParentId
    }
}
