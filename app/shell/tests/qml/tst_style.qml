import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"
import "qrc:/qml/Components/Utils.js" as Utils

TestCase {
    name: "Style"

    function test_colours_data() {
        return [
            { tag: "main_color", dark: "#3d3a35", light: "#dadada" },
            { tag: "main_color_opaque", dark: "#35353d", light: "#35353d" },
            { tag: "border_color", dark: "darkgrey", light: "darkgrey" },
            { tag: "canvas_background_color", dark: "#0f1140", light: "#dcdcff" },
            { tag: "source_text_color", dark: "#fefff5", light: "#000000" },
            { tag: "bar_background_color", dark: "black", light: "#dadada" },
            { tag: "selected_tab", dark: "#3d3a35", light: "#ffffff" },
            { tag: "selected_tab_alternative", dark: "black", light: "#ffffff" },
            { tag: "not_selected_tab", dark: "#51515e", light: "#e1e1ff" },
            { tag: "not_selected_tab_alternative", dark: "#1d1b19", light: "#e1e1ff" },
            { tag: "highlights_bar_color", dark: "#070820", light: "#d1d1d1ff" },
            { tag: "memo_background_color", dark: "#0a0c31", light: "#e6e6ff" },
            { tag: "default_text_color", dark: "#facf6e", light: "#130057" },
            { tag: "source_background_color", dark: "black", light: "white" },
            { tag: "listview_highlight_color", dark: "#646464", light: "#f0f0f0" },
            { tag: "textfield_background_color", dark: "#535361", light: "#f0f0f0" },
            { tag: "dialog_text_color", dark: "#facf6e", light: "#130057" },
            { tag: "dialog_text_color_alternative", dark: "#fefff5", light: "#151515" },
            { tag: "dialog_background_color", dark: "#181a5f", light: "#c8c8f0" },
            { tag: "dialog_highlight_color", dark: "#888888", light: "#dddddd" },
            { tag: "link_color", dark: "#fc8f00", light: "#fc8f00" },
            { tag: "orrange_button_color", dark: "#fc8f00", light: "#fc8f00" },
            { tag: "chat_own_background_color", dark: "#aceefe", light: "#aceefe" },
            { tag: "chat_other_background_color", dark: "#d1d1d1", light: "#d1d1d1" },
            { tag: "chat_own_text_color", dark: "#aceefe", light: "#377f91" },
            { tag: "chat_other_text_color", dark: "#d1d1d1", light: "#636363" }
        ]
    }

    function test_colours(data) {
        CentralManager.darkTheme = true
        verify(Qt.colorEqual(ApplicationStyle[data.tag], data.dark), "dark " + ApplicationStyle[data.tag])
        CentralManager.darkTheme = false
        verify(Qt.colorEqual(ApplicationStyle[data.tag], data.light), "light " + ApplicationStyle[data.tag])
        CentralManager.darkTheme = true
    }

    function test_units_data() {
        return [
            { tag: "6.3 dots/mm", density: 6.3, dp: 1 },
            { tag: "12.6 dots/mm", density: 12.6, dp: 2 },
            { tag: "5 dots/mm", density: 5, dp: 1 }
        ]
    }

    function test_units(data) {
        var before = Units.__pixelDensity
        Units.__pixelDensity = data.density
        fuzzyCompare(Units._dp, data.dp, 0.01)
        fuzzyCompare(Units.dp(10), 10 * data.dp, 0.1)
        Units.__pixelDensity = before
    }

    function test_fileName_data() {
        return [
            { tag: "two dots, without extension", path: "/a/b/report.final.tpj", extension: false,
              result: "report.final" },
            { tag: "two dots, with extension", path: "/a/b/report.final.tpj", extension: true,
              result: "report.final.tpj" },
            { tag: "no folder", path: "notes.txt", extension: false, result: "notes" }
        ]
    }

    function test_fileName(data) {
        compare(Utils.getFileName(data.path, data.extension), data.result)
    }

    function test_pathRoundTrip_data() {
        return [
            { tag: "plain", path: "/home/ada/study.tpj" },
            { tag: "blanks", path: "/home/ada/my study.tpj" },
            { tag: "percent", path: "/home/ada/100%25 done.tpj" },
            { tag: "hash and question mark", path: "/home/ada/#1 why?.tpj" },
            { tag: "non-ASCII", path: "/home/zoë/Études/résumé.tpj" }
        ]
    }

    function test_pathRoundTrip(data) {
        var url = Utils.resolveUrlFromPath(data.path)
        verify(String(url).indexOf("file:///") === 0, String(url))
        compare(Utils.filePathFromUrl(url), data.path)
        compare(Utils.filePathFromUrl(Utils.resolveUrlFromPath(Utils.filePathFromUrl(url))),
                data.path)
    }

    function test_moveInArray_data() {
        return [
            { tag: "forward", array: [1, 2, 3, 4], from: 0, to: 2, result: [2, 3, 1, 4] },
            { tag: "negative source", array: [1, 2, 3, 4], from: -1, to: 0, result: [4, 1, 2, 3] },
            { tag: "negative target", array: [1, 2, 3], from: 0, to: -1, result: [2, 3, 1] },
            { tag: "past the end", array: [1, 2], from: 0, to: 3,
              result: [2, undefined, undefined, 1] }
        ]
    }

    function test_moveInArray(data) {
        var array = data.array.slice()
        Utils.moveInArray(array, data.from, data.to)
        compare(array.length, data.result.length)
        for (var i = 0; i < array.length; ++i)
            compare(array[i], data.result[i], "position " + i)
    }

    function test_sortBy() {
        var rows = [{ n: "b", k: 2 }, { n: "u1" }, { n: "a", k: 1 }, { n: "c", k: 2 }, { n: "u2" }]
        var sorted = Utils.sortBy(rows, function (row) { return row.k })
        compare(sorted.map(function (row) { return row.n }).join(","), "a,b,c,u1,u2")
        compare(rows[0].n, "b", "the input stays as it was")
    }

    function test_arrays() {
        verify(!Utils.isArray(undefined))
        verify(Utils.isArray([]))
        compare(Utils.map(undefined, function (x) { return x }).length, 0)
        compare(Utils.filter([1, 2, 3], function (x) { return x > 1 }).length, 2)
        compare(Utils.findInArray([1, 2, 3], function (x) { return x > 5 }), undefined)
        compare(Utils.stringIfEmpty(null, "x"), "x")
        compare(Utils.iconSource("undo", true), "qrc:///qml/images/undo_pressed.png")
        compare(Utils.iconSourceForTheme("undo", true), "qrc:///qml/images/undo_dark.png")
    }
}
