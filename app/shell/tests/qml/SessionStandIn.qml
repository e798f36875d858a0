import QtQuick 2.15

// Stands in for the project session: the properties, signals and calls that the central manager,
// the main window and the main screen's panels use, with a record of what they were asked. The
// panels' reads find an empty project: no motifs, sources, groups or properties.
QtObject {
    property bool isOpened: false
    property var currentProject: null
    property bool isOwner: false
    property bool canMutate: true
    property int connectedUserCount: 0
    property bool singleQuestionMode: false
    property int highlightsCount: 0
    property bool awaitingOpenConfirmation: false

    property bool openResult: true
    property var openCalls: []
    property var preferences: ({})
    property var savedPreferences: []
    property string author: ""
    // The sources that source() finds, by id.
    property var sourceRows: ({})

    signal fileOpened()
    signal fileClosed()
    signal connected()
    signal disconnected()
    signal connectionLost()
    signal closedDueToAnotherSession()
    signal notifyUser(string noti)
    signal errorOccurred(string error)
    signal memoSaved(var memo)
    signal newMotifAdded(int motifId)
    signal sourceDeleted(int deletedId)

    function openProject(project, createNew, password, singleQuestion, ignoreLock) {
        openCalls.push({ project: project, createNew: createNew, password: password,
                         singleQuestion: singleQuestion, ignoreLock: ignoreLock })
        return openResult
    }

    function prepareBackup(fileUrl) {
        return true
    }

    function makeBackup(fileUrl) {
        return true
    }

    function getPreference(key, defaultValue) {
        return preferences[key] !== undefined ? preferences[key] : defaultValue
    }

    function savePreference(key, value) {
        savedPreferences.push({ key: key, value: value })
        return true
    }

    function filterMotifsByName(text) {
    }

    function setCurrentAuthor(name) {
        author = name
    }

    function totalHighlightsCount() {
        return highlightsCount
    }

    function source(sourceId) {
        return sourceRows[sourceId] !== undefined ? sourceRows[sourceId] : {}
    }

    function sourceExists(sourceId) {
        return sourceRows[sourceId] !== undefined
    }

    // The models that the panels follow: none in an empty project.
    function getSourceModel() {
        return null
    }

    function getSourceMetadataKeyModel() {
        return null
    }

    function getGroupModel() {
        return null
    }

    function getChatModel() {
        return null
    }

    function motifs() {
        return []
    }

    function answerAuthors() {
        return []
    }

    function highlightsAuthors() {
        return []
    }

    function motifsAuthors() {
        return []
    }

    function sources() {
        return []
    }

    function groups() {
        return []
    }

    function metadataKeys() {
        return []
    }

    function partialAnswersForMotifs(motifIds) {
        return []
    }

    function partialAnswersForOverlapsBetweenMotifs(motifId, otherMotifId) {
        return []
    }

    function highlightsCountForMotif(motifId) {
        return 0
    }

    function highlightsCountForMotifWithChildren(motifId) {
        return 0
    }

    function reset() {
        openResult = true
        openCalls = []
        preferences = {}
        savedPreferences = []
        canMutate = true
        sourceRows = {}
    }
}
