#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tessaro::models {

// The answer of the whole-project routes: "status", "message" and, for a successful GET, the
// document under "project_json".
struct ProjectJsonAnswer
{
    bool status = false;
    std::string message;
    std::optional<std::string> projectJson; // the document's JSON text

    // The answer as the HTTP body: one JSON object with its keys in alphabetical order,
    // followed by a line end.
    std::string toJsonText() const;
};

// GET "/v1/projects/json": `name` is the first value of the query parameter "name", absent
// when the request has none. Reads the project file (created when missing) as a document.
ProjectJsonAnswer ConvertProjectToJSON(const std::optional<std::string> &name);

// POST "/v1/projects/json": `body` is the request body, a JSON object with "name" (the project
// file's path) and "project_json" (the document). Stores the document into the file;
// `afterPersist`, when given, is called with the file's path and its database once the document
// is stored, before the file is closed.
class Database;
using PersistedHook = std::function<void(const std::string &path, Database &db)>;
ProjectJsonAnswer ConvertProjectFromJSON(const std::string &body,
                                         const PersistedHook &afterPersist = {});

} // namespace tessaro::models
