import QtQml 2.15

// The controller and the undo manager as far as the query screen and the central manager use
// them.
QtObject {
    property bool isTouchEnabledDevice: false
    property string region: ""
    property string userInvokedFile: ""
    property string clipboardText: ""
    property int index: 0
    property bool canUndo: false
    property bool canRedo: false

    function setCurrentAuthor(author) {}
    function wsTimeout() { return 20000 }
    function setClipboardText(text) { clipboardText = text }
    function clearStack() {}
}
