import QtQuick 2.15

// A stand-in dialog document for the loader tests.
Rectangle {
    objectName: "EditQuestionsDialogImplementation"
    width: 200
    height: 100
    color: "grey"
}
