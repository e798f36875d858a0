import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Components"
import "../controls/Buttons"

// The introduction: a full-window slide show of the main functions, one step at a time.
Rectangle {
    id: slider

    property var dialogBase: null
    property string title: qsTr("Introduction")
    property string mainImage: "slides/main.png"
    property int currentStep: -1
    property list<IntroSliderStep> steps: [
        IntroSliderStep {
            overlayImage: "slides/import.png"
            heading: qsTr("Add Sources")
            description: qsTr("Click here to add or import a text source,\nsuch as an interview or article.")
        },
        IntroSliderStep {
            overlayImage: "slides/metadata.png"
            heading: qsTr("Source Properties")
            description: qsTr("Give your sources properties like age...")
        },
        IntroSliderStep {
            overlayImage: "slides/sources_list.png"
            heading: qsTr("Browse Sources")
            description: qsTr("See all the sources you have added.\n Remove a source by clicking (x).")
        },
        IntroSliderStep {
            overlayImage: "slides/add_motif.png"
            heading: qsTr("Add Motifs")
            description: qsTr("Add topics or 'Motifs' with this button.\nYou can even drag text directly on here to code it to a new Motif.")
        },
        IntroSliderStep {
            overlayImage: "slides/motif.png"
            heading: qsTr("Motif options")
            description: qsTr("Right or long click to see options for any Motif.\nChange the color, merge or access insightful views.")
        },
        IntroSliderStep {
            overlayImage: "slides/search.png"
            heading: qsTr("Search")
            description: qsTr("Search your text. A search panel with advanced search\noptions will slide out.")
        },
        IntroSliderStep {
            overlayImage: "slides/query.png"
            heading: qsTr("Explore Data")
            description: qsTr("In the Query View you can explore and compare\nsub-sets of data and generate reports.")
        },
        IntroSliderStep {
            overlayImage: "slides/report.png"
            heading: qsTr("Export your data")
            description: qsTr("Generate a report to share with others,\nor Word files of your coded transcripts and more.")
        },
        IntroSliderStep {
            overlayImage: "slides/home.png"
            heading: qsTr("Return to Main View")
            description: qsTr("Wherever you are in the application, you can always\n return to the main view by clicking the home button.")
        }
    ]

    signal close()

    function previous() {
        if (currentStep > 0)
            currentStep -= 1
    }

    function next() {
        if (currentStep < steps.length - 1)
            currentStep += 1
    }

    onCurrentStepChanged: {
        if (currentStep >= 0 && currentStep < steps.length)
            stepChange.restart()
    }
    onClose: if (dialogBase) dialogBase.close()

    width: dialogBase ? dialogBase.width : Units.dp(1280)
    height: dialogBase ? dialogBase.height : Units.dp(800)
    color: "black"
    opacity: 0

    Component.onCompleted: {
        opacity = 1
        currentStep = 0
    }

    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }

    SequentialAnimation {
        id: stepChange

        NumberAnimation {
            targets: [heading, description, overlay]
            property: "opacity"
            to: 0
            duration: 100
            easing.type: Easing.InQuad
        }
        ScriptAction {
            script: {
                var step = slider.steps[slider.currentStep]
                heading.text = step.heading
                description.text = step.description
                overlay.source = step.overlayImage
            }
        }
        NumberAnimation {
            targets: [heading, description, overlay]
            property: "opacity"
            to: 1
            duration: 100
            easing.type: Easing.InQuad
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Item {
        anchors.fill: parent
        anchors.margins: 20

        Text {
            id: titleText

            objectName: "introTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: slider.title
            textFormat: Text.PlainText
            color: ApplicationStyle.orrange_button_color
            font.pixelSize: Units.dp(29)
        }
        StyledButton {
            objectName: "introClose"
            anchors.right: parent.right
            anchors.verticalCenter: titleText.verticalCenter
            text: "Close"
            onClicked: slider.close()
        }

        Image {
            id: background

            anchors.top: titleText.bottom
            anchors.topMargin: 20
            anchors.bottom: heading.top
            anchors.bottomMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            fillMode: Image.PreserveAspectFit
            source: slider.mainImage
        }
        Image {
            id: overlay

            objectName: "introOverlay"
            anchors.fill: background
            fillMode: Image.PreserveAspectFit
        }

        Text {
            id: heading

            objectName: "introHeading"
            anchors.bottom: description.top
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.pixelSize: Units.dp(20)
        }
        Text {
            id: description

            objectName: "introDescription"
            anchors.bottom: navigation.top
            anchors.bottomMargin: 10
            width: parent.width
            height: font.pixelSize * 1.3 * 3.1
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: Units.dp(16)
        }

        Row {
            id: navigation

            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter

            IntroSliderStepIndicator {
                objectName: "introPrevious"
                text: "<<"
                onClicked: slider.previous()
            }
            Repeater {
                model: slider.steps.length
                delegate: IntroSliderStepIndicator {
                    objectName: "introStep" + (index + 1)
                    text: String(index + 1)
                    bold: index === slider.currentStep
                    onClicked: slider.currentStep = index
                }
            }
            IntroSliderStepIndicator {
                objectName: "introNext"
                text: ">>"
                onClicked: slider.next()
            }
        }
    }
}
