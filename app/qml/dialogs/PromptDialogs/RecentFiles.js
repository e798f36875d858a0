.pragma library

// The recent-projects list as the "recentFiles" setting holds it: JSON text of at most ten
// entries {name, path, backup}, newest first.

var maxRecentFiles = 10

// The entries of the setting's text; a text that is not a JSON list, and entries that are not
// objects, count as absent.
function parse(text) {
    var list
    try {
        list = JSON.parse(text)
    } catch (e) {
        return []
    }
    if (!Array.isArray(list))
        return []
    return list.filter(function (entry) {
        return entry !== null && typeof entry === "object" && !Array.isArray(entry)
    })
}

function _usable(entry) {
    return typeof entry.name === "string" && entry.name !== ""
            && typeof entry.path === "string" && entry.path !== ""
}

// The rows the dialog lists: usable entries, after the start-up file when there is one.
function rows(text, userInvokedFile, userInvokedName) {
    var result = parse(text).filter(_usable)
    if (userInvokedFile !== "")
        result.unshift({ name: userInvokedName, path: userInvokedFile, invoked: true })
    return result
}

// The text without any entry of that name and path.
function removed(text, name, path) {
    return JSON.stringify(parse(text).filter(function (entry) {
        return !(entry.name === name && entry.path === path)
    }))
}

function find(text, name, path) {
    var list = parse(text)
    for (var i = 0; i < list.length; ++i) {
        if (list[i].name === name && list[i].path === path)
            return list[i]
    }
    return null
}

// The text with the entry first and no other entry of its path, at most ten entries.
function updated(text, name, path, backup) {
    var list = parse(text).filter(function (entry) { return entry.path !== path })
    list = list.slice(0, maxRecentFiles - 1)
    var entry = { name: name, path: path }
    if (backup !== undefined && backup !== null && backup !== "")
        entry.backup = backup
    list.unshift(entry)
    return JSON.stringify(list)
}

// A backup is due without a recorded time or when it is more than a day old.
function backupDue(entry, nowMs) {
    if (!entry || typeof entry.backup !== "string" || entry.backup === "")
        return true
    var taken = Date.parse(entry.backup)
    return isNaN(taken) || nowMs - taken > 24 * 60 * 60 * 1000
}

// The file name of a path, with or without its extension.
function fileName(path) {
    return String(path).replace(/^.*[\\/]/, "")
}

function baseName(path) {
    return fileName(path).replace(/\.[^.]*$/, "")
}

// The path of a project file: ".tpj" appended unless it ends so in any letter case.
function withProjectSuffix(path) {
    var text = String(path)
    return /\.tpj$/i.test(text) ? text : text + ".tpj"
}

// A local path from a chooser's address, and the file address of a local path.
function localPath(url) {
    var text = String(url)
    if (text.indexOf("file://") !== 0)
        return text
    return decodeURIComponent(text.substring(7))
}

function fileUrl(path) {
    return "file://" + String(path).split("/").map(encodeURIComponent).join("/")
}
