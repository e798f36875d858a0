import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Components"
import "../controls/ComboBoxes"
import "../controls"
import "../controls/Buttons"

// Where a search is entered: the term, the scope, the options, up to four further criteria,
// the synonyms to include and the earlier searches.
Rectangle {
    id: panel

    property var selectedSynonyms: []
    property string __previousSearchTerm: ""
    property var __historyModel: []
    property var __synonymsToRestore: null
    readonly property int __maxHistorySize: 10
    readonly property int __predefinedKeysCount: 4
    property int resultsCount: 0
    readonly property bool isMinimized: CentralManager.searchPanelMinimized
    readonly property bool isShown: CentralManager.showSearchPanel
    readonly property real implicitMinimizedWidth: footerSpacer.x * 2 / 3
    property var motifsModel: []
    property var authorsModel: []
    property var groupsModel: []
    property var metadataKeysModel: []
    readonly property bool isAndOperator: joinLabel.text === "AND"
    readonly property alias searchField: searchField
    readonly property alias scopeButton: scopeButton
    readonly property alias historyBox: historyBox
    readonly property alias synonymsList: synonymsList
    readonly property alias criteriaRows: criteriaRows
    readonly property alias wholeWordsSwitch: wholeWordsSwitch
    readonly property alias alternativeEndingsSwitch: alternativeEndingsSwitch
    readonly property alias codedTextOnlySwitch: codedTextOnlySwitch
    readonly property alias synonymsSwitch: synonymsSwitch

    color: ApplicationStyle.canvas_background_color

    function criteria() {
        var list = []
        for (var i = 0; i < criteriaRows.count; ++i) {
            var row = criteriaRows.itemAt(i)
            var criterion = row ? row.serialise() : null
            if (criterion !== null)
                list.push(criterion)
        }
        return list
    }

    function clearCriteria() {
        for (var i = 0; i < criteriaRows.count; ++i)
            criteriaRows.itemAt(i).clear()
    }

    function doSearch() {
        var term = searchField.text.trim()
        if (term === "")
            return
        __previousSearchTerm = searchField.text
        var sourceId = scopeButton.checked ? null : CentralManager.currentSourceId
        __addToHistory()
        appHelper.search(term, sourceId, wholeWordsSwitch.checked, alternativeEndingsSwitch.checked,
                         codedTextOnlySwitch.checked, selectedSynonyms, criteria(), isAndOperator)
    }

    // Text for a styled label, with its markup characters as text.
    function __escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;")
    }

    function __yn(value) {
        return value ? "Y" : "N"
    }

    function __addToHistory() {
        var term = searchField.text.trim()
        var text = "Term: %1 | ALL: %2 | WW: %3 | SYN: %4 | ALT: %5 | CTO: %6".arg(term)
            .arg(__yn(scopeButton.checked)).arg(__yn(wholeWordsSwitch.checked))
            .arg(__yn(selectedSynonyms.length > 0)).arg(__yn(alternativeEndingsSwitch.checked))
            .arg(__yn(codedTextOnlySwitch.checked))
        var entry = {
            text: text,
            data: {
                term: term,
                query: criteria(),
                selectedSynonyms: selectedSynonyms.slice(),
                synonyms: synonymsSwitch.checked,
                similarWords: alternativeEndingsSwitch.checked,
                wholeWordsOnly: wholeWordsSwitch.checked,
                codedTextOnly: codedTextOnlySwitch.checked,
                all: scopeButton.checked,
                criteriaOperator: joinLabel.text
            }
        }
        var history = [entry]
        for (var i = 0; i < __historyModel.length; ++i) {
            if (JSON.stringify(__historyModel[i]) !== JSON.stringify(entry))
                history.push(__historyModel[i])
        }
        __historyModel = history.slice(0, __maxHistorySize)
    }

    function __restore(index) {
        var data = __historyModel[index].data
        __previousSearchTerm = ""
        __synonymsToRestore = data.term
        searchField.text = data.term
        selectedSynonyms = data.selectedSynonyms.slice()
        synonymsTimer.stop()
        synonymsSwitch.checked = data.synonyms
        alternativeEndingsSwitch.checked = data.similarWords
        wholeWordsSwitch.checked = data.wholeWordsOnly
        codedTextOnlySwitch.checked = data.codedTextOnly
        scopeButton.checked = data.all
        clearCriteria()
        for (var i = 0; i < data.query.length && i < criteriaRows.count; ++i)
            criteriaRows.itemAt(i).restore(data.query[i])
        joinLabel.text = data.criteriaOperator
        refreshSynonyms()
    }

    // Keeps the selection while the restored entry's term is in the field.
    function refreshSynonyms() {
        var word = searchField.text.trim()
        var restoring = __synonymsToRestore !== null && __synonymsToRestore === word
        if (!synonymsSwitch.checked) {
            synonymsList.model = []
            selectedSynonyms = []
        } else if (word !== "" && !/\s/.test(word)) {
            synonymsList.model = appHelper.synonyms(word)
        } else {
            synonymsList.model = []
        }
        if (!restoring) {
            selectedSynonyms = []
            __synonymsToRestore = null
        }
    }

    function refreshValueLists() {
        var motifs = tpjFile.motifs()
        var motifItems = []
        for (var i = 0; i < motifs.length; ++i)
            motifItems.push({text: "#" + motifs[i].motifId + ": "
                                   + (motifs[i].title === "" ? "Untitled" : motifs[i].title),
                             value: motifs[i].motifId})
        motifsModel = motifItems
        var authors = tpjFile.answerAuthors()
        var authorItems = []
        for (var j = 0; j < authors.length; ++j)
            authorItems.push({text: authors[j], value: authors[j]})
        authorsModel = authorItems
        refreshGroups()
    }

    function refreshGroups() {
        var groups = tpjFile.groups()
        var items = []
        for (var i = 0; i < groups.length; ++i) {
            var level = groups[i].level !== undefined ? groups[i].level : groups[i].groupId
            var description = groups[i].levelDescription !== undefined ? groups[i].levelDescription
                                                                       : groups[i].title
            items.push({text: level + ": " + description, value: level})
        }
        groupsModel = items
    }

    function refreshMetadataKeys() {
        metadataKeysModel = tpjFile.metadataKeys()
    }

    function focusField() {
        searchField.forceActiveFocus()
        searchField.selectAll()
        searchField.cursorPosition = searchField.text.length
        searchField.selectAll()
    }

    enabled: true
    onIsShownChanged: if (isShown) focusField()
    onIsMinimizedChanged: if (!isMinimized) focusField()
    Component.onCompleted: {
        refreshValueLists()
        refreshMetadataKeys()
    }
    Component.onDestruction: synonymsTimer.stop()

    Connections {
        target: appHelper

        function onSearchStarted() {
            panel.enabled = false
        }
        function onSearchResultsAvailable(results) {
            panel.resultsCount = results.length
        }
        function onSearchFinished() {
            panel.enabled = true
        }
    }
    Connections {
        target: CentralManager

        function onNotifySourcesChanged() {
            panel.refreshValueLists()
        }
        function onNotifyMotifsChanged() {
            panel.refreshValueLists()
        }
        function onNotifyGroupsChanged() {
            panel.refreshGroups()
        }
    }
    Connections {
        target: tpjFile.getSourceMetadataKeyModel()
        ignoreUnknownSignals: true

        function onUpdated() {
            panel.refreshMetadataKeys()
        }
    }
    Connections {
        target: tpjFile.getGroupModel()
        ignoreUnknownSignals: true

        function onUpdated() {
            panel.refreshGroups()
        }
    }

    Timer {
        id: synonymsTimer

        interval: 500
        onTriggered: panel.refreshSynonyms()
    }

    // Clicks on the background stay in the panel.
    MouseArea {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Units.dp(8)
        spacing: Units.dp(6)

        RowLayout {
            Layout.fillWidth: true

            IconButton {
                id: scopeButton

                objectName: "scopeButton"
                size: 36
                checkable: true
                checked: true
                iconSource: checked ? "qrc:///qml/images/all.png" : "qrc:///qml/images/current.png"
                tooltip: qsTr("Toggle search scope - current or all sources.")
                onCheckedChanged: {
                    if (panel.__previousSearchTerm.trim() !== ""
                            && panel.__previousSearchTerm === searchField.text)
                        panel.doSearch()
                }
            }
            StyledTextField {
                id: searchField

                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("Enter search term...")
                onAccepted: panel.doSearch()
                onTextChanged: {
                    if (text === "") {
                        synonymsTimer.stop()
                        panel.refreshSynonyms()
                    } else {
                        synonymsTimer.restart()
                    }
                }
            }
            OrderedComboBox {
                id: historyBox

                objectName: "historyBox"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                property string tooltip: qsTr("Search History")

                model: panel.__historyModel
                textRole: "text"
                currentIndex: -1
                onActivated: {
                    panel.__restore(index)
                    currentIndex = -1
                }

                Image {
                    anchors.fill: parent
                    source: "qrc:///qml/images/dropdown.png"
                    fillMode: Image.PreserveAspectFit
                }
            }
        }

        LabelledSwitch {
            id: wholeWordsSwitch

            objectName: "wholeWordsSwitch"
            text: qsTr("Whole words only.")
        }
        LabelledSwitch {
            id: alternativeEndingsSwitch

            objectName: "alternativeEndingsSwitch"
            text: qsTr("Include words with alternative endings (-ed, -ing, etc).")
        }
        LabelledSwitch {
            id: codedTextOnlySwitch

            objectName: "codedTextOnlySwitch"
            text: qsTr("Search coded text only.")
            onCheckedChanged: panel.__previousSearchTerm = ""
        }
        LabelledSwitch {
            id: synonymsSwitch

            objectName: "synonymsSwitch"
            text: qsTr("Synonyms and similar expressions.")
            onCheckedChanged: {
                panel.__previousSearchTerm = ""
                panel.refreshSynonyms()
            }
        }

        ListView {
            id: synonymsList

            objectName: "synonymsList"
            Layout.fillWidth: true
            Layout.preferredHeight: Units.dp(120)
            clip: true
            model: []
            delegate: RowLayout {
                readonly property string synonym: modelData.synonym

                objectName: "synonymRow" + index
                width: synonymsList.width

                Switch {
                    objectName: "synonymSwitch"
                    checked: panel.selectedSynonyms.indexOf(modelData.synonym) >= 0
                    onClicked: {
                        var list = panel.selectedSynonyms.slice()
                        var at = list.indexOf(modelData.synonym)
                        if (checked && at < 0)
                            list.push(modelData.synonym)
                        else if (!checked && at >= 0)
                            list.splice(at, 1)
                        panel.selectedSynonyms = list
                    }
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: "<font color=\"orange\">(" + panel.__escaped(modelData.category) + ")</font> <font color=\"white\">"
                          + panel.__escaped(modelData.synonym) + "</font>"
                    elide: Text.ElideRight
                }
            }

            Text {
                objectName: "synonymsEmpty"
                anchors.centerIn: parent
                visible: synonymsList.count === 0
                text: synonymsSwitch.checked ? qsTr("No Synonyms Available") : qsTr("Synonyms Disabled")
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
            }
        }

        RowLayout {
            Layout.fillWidth: true

            IconButton {
                objectName: "clearCriteriaButton"
                iconSource: pressed || hovered ? "qrc:///qml/images/delete_pressed.png"
                                               : "qrc:///qml/images/delete.png"
                tooltip: qsTr("Clear Criteria")
                onClicked: panel.clearCriteria()
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Other Criteria")
                textFormat: Text.PlainText
                color: "orange"
                font.bold: true
                font.capitalization: Font.AllUppercase
                font.pixelSize: 16
            }
            Text {
                id: joinLabel

                objectName: "joinLabel"
                text: "AND"
                textFormat: Text.PlainText
                color: "orange"
                font.bold: true

                MouseArea {
                    anchors.fill: parent
                    onClicked: joinLabel.text = joinLabel.text === "AND" ? "OR" : "AND"
                }
            }
        }

        Repeater {
            id: criteriaRows

            model: 4
            delegate: CriteriaRow {
                Layout.fillWidth: true
                motifs: panel.motifsModel
                authors: panel.authorsModel
                groups: panel.groupsModel
                metadataKeys: panel.metadataKeysModel
                onChanged: panel.__previousSearchTerm = ""
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true

            IconButton {
                id: dockButton

                objectName: "dockButton"
                size: 22
                text: panel.isMinimized ? "" : qsTr("Dock")
                iconSource: pressed || hovered ? "qrc:///qml/images/slide_horizontal_pressed.png"
                                               : "qrc:///qml/images/slide_horizontal.png"
                opacity: hovered ? 0.8 : 1
                onClicked: CentralManager.searchPanelMinimized = !CentralManager.searchPanelMinimized
                onHoveredChanged: {
                    var message = panel.isMinimized ? qsTr("Expand the Search Panel.")
                                                    : qsTr("Minimise the Search Panel.")
                    if (hovered) {
                        CentralManager.showStatusMessage(message, 5000)
                    } else {
                        CentralManager.dismissStatusMessage(qsTr("Expand the Search Panel."))
                        CentralManager.dismissStatusMessage(qsTr("Minimise the Search Panel."))
                    }
                }
            }
            Item {
                id: footerSpacer

                Layout.fillWidth: true
            }
            StyledButton {
                objectName: "searchButton"
                text: qsTr("Search")
                onClicked: panel.doSearch()
            }
            Text {
                objectName: "resultsCount"
                text: panel.resultsCount
                textFormat: Text.PlainText
                color: ApplicationStyle.default_text_color
            }
        }
    }
}
