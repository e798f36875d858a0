#include "projectjsonanswer.h"

#include "dbwrapper.h"
#include "jsontext_p.h"
#include "projectjsonreader.h"
#include "tessaroproject.h"

#include "console.h"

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
    DBWrapper wrapper(fileSettings());
    if (wrapper.Open(*name, ""))
        return failure("Unable to open database");
    TessaroProject project;
    if (const auto db = wrapper.DB())
        project.Load(*db);
    ProjectJsonAnswer answer{true, "Project json generated successfully.", project.toJson()};
    wrapper.Close();
    return answer;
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
