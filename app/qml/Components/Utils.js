.pragma library

function isArray(something) {
    return Array.isArray(something)
}

function map(something, fn) {
    return isArray(something) ? something.map(fn) : []
}

function filter(something, fn) {
    return isArray(something) ? something.filter(fn) : []
}

function findInArray(something, fn) {
    if (!isArray(something))
        return undefined
    for (var i = 0; i < something.length; ++i) {
        if (fn(something[i]))
            return something[i]
    }
    return undefined
}

// A stably sorted copy by iterator(value, index); undefined criteria sort last.
function sortBy(something, iterator) {
    if (!isArray(something))
        return []
    var keyed = something.map(function (value, index) {
        return { value: value, index: index, criteria: iterator(value, index) }
    })
    keyed.sort(function (left, right) {
        var a = left.criteria, b = right.criteria
        if (a !== b) {
            if (a === undefined)
                return 1
            if (b === undefined)
                return -1
            if (a < b)
                return -1
            if (a > b)
                return 1
        }
        return left.index - right.index
    })
    return keyed.map(function (entry) { return entry.value })
}

// Moves one element in place; negative positions count from the end; the array is padded with
// undefined when new_index lies beyond its end.
function moveInArray(array, old_index, new_index) {
    while (old_index < 0)
        old_index += array.length
    while (new_index < 0)
        new_index += array.length
    if (new_index >= array.length) {
        var padding = new_index - array.length + 1
        while (padding--)
            array.push(undefined)
    }
    array.splice(new_index, 0, array.splice(old_index, 1)[0])
    return array
}

// The text with its place markers %1 to %9 replaced by the values that follow it, all in one
// pass: a value that holds a marker itself stays as it is (chained arg() calls would replace it).
function formatArgs(text) {
    var values = Array.prototype.slice.call(arguments, 1)
    return String(text).replace(/%([1-9])/g, function (marker, digit) {
        var index = Number(digit) - 1
        return index < values.length ? String(values[index]) : marker
    })
}

function stringIfEmpty(str, orThisIfStrEmpty) {
    return (str === undefined || str === null || str === "") ? orThisIfStrEmpty : str
}

function iconSource(iconName, pressed) {
    return "qrc:///qml/images/" + iconName + (pressed ? "_pressed" : "") + ".png"
}

function iconSourceForTheme(iconName, isDark) {
    return "qrc:///qml/images/" + iconName + (isDark ? "_dark" : "") + ".png"
}

function isWindows() {
    return Qt.platform.os === "windows"
}

// The local path of a "file:" address, with its percent escapes decoded, so that it is the exact
// inverse of resolveUrlFromPath.
function filePathFromUrl(fileUrl) {
    var text = String(fileUrl)
    if (isWindows()) {
        if (text.indexOf("file:///") === 0)
            text = text.substring(8)
        else if (text.indexOf("file://") === 0)
            text = text.substring(7)
    } else if (text.indexOf("file://") === 0) {
        text = text.substring(7)
    } else {
        return text
    }
    return decodeURIComponent(text)
}

// The "file:" address of a local path; every character that an address would read as syntax
// ("%", "#", "?", blanks, letters beyond ASCII) is percent-encoded.
function resolveUrlFromPath(path) {
    var text = String(path)
    if (text.indexOf("file://") === 0)
        return Qt.resolvedUrl(text)
    if (isWindows() && /^[A-Za-z]:/.test(text))
        text = "/" + text
    var encoded = text.split("/").map(encodeURIComponent).join("/")
    return Qt.resolvedUrl("file://" + encoded)
}

function getFileName(path, extension) {
    var text = String(path)
    var name = text.substring(text.lastIndexOf("/") + 1)
    if (!extension && name.lastIndexOf(".") >= 0)
        name = name.substring(0, name.lastIndexOf("."))
    return name
}

function getSizeForWidth(width, originalWidth, originalHeight) {
    return Qt.size(width, originalHeight * width / originalWidth)
}
