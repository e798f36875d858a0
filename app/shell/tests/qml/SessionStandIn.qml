import QtQuick 2.15

// Stands in for the project session while the session's service operations are built elsewhere:
// the properties, signals and calls that the central manager and the main window use, with a
// record of what they were asked.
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

    function reset() {
        openResult = true
        openCalls = []
        preferences = {}
        savedPreferences = []
        canMutate = true
    }
}
