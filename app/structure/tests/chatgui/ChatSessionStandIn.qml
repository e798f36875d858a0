import QtQuick 2.15

// Stands in for the project session: the properties and signals that the central manager reads,
// the chat model, and a record of the messages that the panel saves and deletes.
QtObject {
    property bool isOpened: true
    property var currentProject: null
    property bool isOwner: false
    property bool canMutate: true
    property int connectedUserCount: 2
    property bool singleQuestionMode: false
    property bool awaitingOpenConfirmation: false
    property QtObject chatModel: null
    property var saved: []
    property var deleted: []

    signal fileOpened()
    signal fileClosed()
    signal connected()
    signal disconnected()
    signal closedDueToAnotherSession()
    signal notifyUser(string noti)
    signal errorOccurred(string error)

    function getChatModel() {
        return chatModel
    }

    function saveChatMessage(message) {
        saved.push({ id: message.chatMessageId, author: message.author, message: message.message })
        return -1
    }

    function deleteChatMessage(message) {
        deleted.push(message.chatMessageId)
        return true
    }

    function getPreference(key, defaultValue) {
        return defaultValue
    }

    function savePreference(key, value) {
        return true
    }

    function filterMotifsByName(text) {
    }

    function setCurrentAuthor(name) {
    }

    function totalHighlightsCount() {
        return 0
    }
}
