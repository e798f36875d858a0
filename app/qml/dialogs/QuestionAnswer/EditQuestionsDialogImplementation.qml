import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../../Components"
import "../../controls/Buttons"
import "../../controls/Dialogs"
import ".."

// Adds, edits, deletes and reorders the structured questions. Every change is a step of the undo
// stack; the dialog's own Undo reaches back only to the steps made since it opened.
Item {
    id: editor

    property var dialogBase: null
    readonly property color fontColor: "#0B0C3C"
    property int editedQuestionId: -1
    property int minUndoStackIndex: 0

    objectName: "editQuestionsDialog"
    width: (dialogBase ? dialogBase.width : Units.dp(1000)) * 0.9
    height: (dialogBase ? dialogBase.height : Units.dp(760)) * 0.9

    function close() {
        if (dialogBase)
            dialogBase.close()
    }

    function save() {
        var text = questionEdit.text.trim()
        if (text === "")
            return
        if (editedQuestionId > 0) {
            var question = tpjFile.question(editedQuestionId)
            if (text !== question.question) {
                if (tpjFile.hasQuestion(text)) {
                    errorLabel.text = qsTr("Question already exists!")
                    return
                }
                question.question = text
                undoManager.updateQuestion(question)
            }
            editedQuestionId = -1
            questionEdit.text = ""
            return
        }
        if (tpjFile.hasQuestion(text)) {
            errorLabel.text = qsTr("Question already exists!")
            return
        }
        questionEdit.text = ""
        var created = instantiator.question(true)
        created.question = text
        undoManager.addQuestion(created)
    }

    // Swaps the orders of the question at the row and its neighbour by one place, as two steps.
    function move(row, by) {
        console.log("_move")
        var moved = questionList.model.get(row)
        var neighbour = questionList.model.get(row + by)
        var order = moved.questionOrder
        moved.questionOrder = neighbour.questionOrder
        neighbour.questionOrder = order
        undoManager.updateQuestion(moved)
        undoManager.updateQuestion(neighbour)
        console.log("_move done")
    }

    Component.onCompleted: {
        questionList.model = tpjFile.questionModel
        minUndoStackIndex = undoManager.index
    }

    DialogInnerBackground {}

    Timer {
        id: errorTimer

        interval: 4000
        onTriggered: errorLabel.text = ""
    }

    Timer {
        id: scrollTimer

        interval: 300
        onTriggered: questionList.positionViewAtEnd()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ApplicationStyle.default_dialog_margin
        spacing: ApplicationStyle.default_margin

        Text {
            text: qsTr("Edit Questions")
            textFormat: Text.PlainText
            color: ApplicationStyle.source_text_color
            font.pixelSize: ApplicationStyle.dialog_header_font_size
        }

        DialogLabel {
            objectName: "modeLabel"
            text: editor.editedQuestionId > 0 ? qsTr("Editing question:") : qsTr("New question:")
        }

        BorderImage {
            Layout.fillWidth: true
            Layout.preferredHeight: Units.dp(64)
            source: "qrc:///qml/images/textfield.png"
            border { left: 4; top: 4; right: 4; bottom: 4 }

            Flickable {
                id: editFlick

                anchors.fill: parent
                anchors.margins: Units.dp(6)
                clip: true
                contentHeight: questionEdit.paintedHeight

                TextEdit {
                    id: questionEdit

                    objectName: "questionEdit"
                    width: editFlick.width
                    height: Math.max(editFlick.height, paintedHeight)
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    color: editor.fontColor
                    selectByMouse: true
                    selectByKeyboard: true
                    font.family: ApplicationStyle.source_text_font_family
                    font.pixelSize: ApplicationStyle.dialog_text_font_size
                    Component.onCompleted: forceActiveFocus()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            StyledButton {
                id: undoButton

                property bool undidSomething: false

                objectName: "undoButton"
                text: qsTr("Undo")
                enabled: undoManager.canUndo && undoManager.index > editor.minUndoStackIndex
                onClicked: {
                    undoManager.undo()
                    undidSomething = true
                }
            }
            StyledButton {
                objectName: "redoButton"
                text: qsTr("Redo")
                enabled: undoManager.canRedo && undoButton.undidSomething
                onClicked: undoManager.redo()
            }
            Item { Layout.fillWidth: true }
            StyledButton {
                objectName: "saveButton"
                text: qsTr("Save")
                enabled: CentralManager.canMutate && questionEdit.text.trim() !== ""
                onClicked: editor.save()
            }
        }

        BorderImage {
            Layout.fillWidth: true
            Layout.preferredHeight: Units.dp(300)
            Layout.fillHeight: true
            source: "qrc:///qml/images/textfield.png"
            border { left: 4; top: 4; right: 4; bottom: 4 }

            ListView {
                id: questionList

                objectName: "questionList"
                anchors.fill: parent
                anchors.margins: Units.dp(4)
                clip: true
                highlight: Rectangle {
                    color: ApplicationStyle.dialog_highlight_color
                    radius: 5
                }
                delegate: Item {
                    id: row

                    readonly property bool isCurrent: ListView.isCurrentItem
                    readonly property bool isLast: index === questionList.count - 1

                    objectName: "questionRow" + model.questionId
                    width: questionList.width
                    height: grid.implicitHeight + Units.dp(10)

                    Component.onCompleted: if (isLast) scrollTimer.restart()

                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            questionList.currentIndex = index
                            editor.editedQuestionId = -1
                            questionEdit.text = model.question
                        }
                    }

                    GridLayout {
                        id: grid

                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: Units.dp(6)
                        anchors.verticalCenter: parent.verticalCenter
                        columns: 6
                        rowSpacing: Units.dp(2)

                        Text {
                            text: qsTr("Question ID: %1").arg(model.questionId)
                            textFormat: Text.PlainText
                            color: editor.fontColor
                            font.pixelSize: ApplicationStyle.dialog_text_font_size_small
                        }
                        Item { Layout.fillWidth: true }
                        IconButton {
                            objectName: "editButton" + model.questionId
                            iconSource: editor.editedQuestionId === model.questionId
                                        ? "qrc:///qml/images/list_item_editing.png"
                                        : "qrc:///qml/images/list_item_edit.png"
                            onClicked: {
                                questionEdit.text = model.question
                                if (editor.editedQuestionId === model.questionId) {
                                    editor.editedQuestionId = -1
                                    return
                                }
                                questionList.currentIndex = index
                                editor.editedQuestionId = model.questionId
                                questionEdit.forceActiveFocus()
                            }
                        }
                        IconButton {
                            objectName: "deleteButton" + model.questionId
                            iconSource: "qrc:///qml/images/list_item_delete.png"
                            onClicked: undoManager.deleteQuestion(model.questionId)
                        }
                        IconButton {
                            objectName: "downButton" + model.questionId
                            iconSource: "qrc:///qml/images/question_order_down.png"
                            enabled: !row.isLast
                            opacity: enabled ? 1 : 0.3
                            onClicked: editor.move(index, 1)
                        }
                        IconButton {
                            objectName: "upButton" + model.questionId
                            iconSource: "qrc:///qml/images/question_order_up.png"
                            enabled: index > 0
                            opacity: enabled ? 1 : 0.3
                            onClicked: editor.move(index, -1)
                        }
                        Text {
                            Layout.columnSpan: 6
                            Layout.fillWidth: true
                            text: model.question
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: editor.fontColor
                            font.family: ApplicationStyle.source_text_font_family
                            font.pixelSize: CentralManager.sourceFontSize
                        }
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: Units.dp(1)
                        color: ApplicationStyle.source_background_color
                        opacity: row.isLast || row.isCurrent ? 0 : 0.1

                        Behavior on opacity {
                            NumberAnimation { duration: 150 }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: ApplicationStyle.default_margin

            DialogLabel {
                id: errorLabel

                objectName: "errorLabel"
                Layout.fillWidth: true
                color: "#e04040"
                onTextChanged: if (text !== "") errorTimer.restart()
            }
            StyledButton {
                objectName: "closeButton"
                text: qsTr("Close")
                onClicked: editor.close()
            }
        }
    }
}
