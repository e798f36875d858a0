#include "projectjsonanswer.h"

#include "databaseerror.h"
#include "dbwrapper.h"
#include "jsontext_p.h"
#include "projectjsonreader.h"
#include "tessaroproject.h"

#include "console.h"

#include <filesystem>

namespace tessaro::models {

using namespace jsontext;

namespace {

// The whole-project routes serve local project files only.
DatabaseSettings fileSettings()
{
    DatabaseSettings settings;
    settings.driver = "sqlite";
    return settings;
}

ProjectJsonAnswer failure(const char *message)
{
    return ProjectJsonAnswer{false, message, std::nullopt};
}

} // namespace

std::string ProjectJsonAnswer::toJsonText() const
{
    std::string out;
    out.reserve(64 + message.size() + (projectJson ? projectJson->size() : 0));
    out += "{\"message\":";
    appendString(out, message);
    if (projectJson) {
        out += ",\"project_json\":";
        out += *projectJson;
    }
    out += ",\"status\":";
    out += status ? "true" : "false";
    out += "}\n";
    return out;
}

ProjectJsonAnswer ConvertProjectToJSON(const std::optional<std::string> &name)
{
    if (!name)
        return failure("Unable to acquire name from url");
    // A read: the file is neither created nor changed (no upgrade, no repair, no view); the
    // document holds what is there. Where no file is, the project is empty.
    TessaroProject project;
    std::error_code ignored;
    if (name->empty())
        return ProjectJsonAnswer{true, "Project json generated successfully.", project.toJson()};
    if (!std::filesystem::exists(*name, ignored)) {
        // A path whose folder is missing could not hold a project either.
        const std::filesystem::path folder = std::filesystem::path(*name).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ignored))
            return failure("Unable to open database");
        return ProjectJsonAnswer{true, "Project json generated successfully.", project.toJson()};
    }
    std::shared_ptr<Database> db;
    try {
        db = Database::openSqliteReadOnly(*name);
    } catch (const DatabaseError &e) {
        console::printLine(e.what());
        // A file of another kind altogether is no project either.
        if (std::string(e.what()) == "file is not a database")
            return failure(DBWrapper::NotAProjectMessage);
        return failure("Unable to open database");
    }
    if (!DBWrapper::holdsProject(*db))
        return failure(DBWrapper::NotAProjectMessage);
    project.Load(*db);
    return ProjectJsonAnswer{true, "Project json generated successfully.", project.toJson()};
}

ProjectJsonAnswer ConvertProjectFromJSON(const std::string &body, const PersistedHook &afterPersist)
{
    ProjectJsonReader::Body request = ProjectJsonReader::readBody(body);
    // A name that is not text names no file either.
    if (!request.nameGiven || !request.name)
        return failure("Missing name of new project.");
    if (!request.documentGiven)
        return failure("Missing project_json of new project.");
    if (!request.document)
        return failure("Format of project_json does not fit.");
    const std::string &name = *request.name;
    const TessaroProject *project = &*request.document;

    DBWrapper wrapper(fileSettings());
    if (wrapper.Open(name, ""))
        return failure("Unable to open database");
    const auto db = wrapper.DB();
    const Error error = db ? project->Persist(*db) : Error("sql: database is closed");
    if (!error && afterPersist)
        afterPersist(name, *db);
    wrapper.Close();
    if (error) {
        console::printLine(*error);
        return failure("Unable to persist project json.");
    }
    return ProjectJsonAnswer{true, "Project json persisted successfully.", std::nullopt};
}

} // namespace tessaro::models
