#include "projectjsonanswer.h"

#include "dbwrapper.h"
#include "jsontext_p.h"
#include "tessaroproject.h"

#include <boost/json.hpp>

#include <iostream>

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

ProjectJsonAnswer ConvertProjectFromJSON(const std::string &body)
{
    std::string name;
    std::optional<TessaroProject> project;
    {
        // The parsed body lives only until the document has been read from it.
        boost::json::monotonic_resource memory;
        boost::system::error_code ec;
        const boost::json::value parsed = boost::json::parse(body, ec, &memory);
        static const boost::json::object noKeys;
        const boost::json::object &fields =
            !ec && parsed.is_object() ? parsed.get_object() : noKeys;

        const auto *nameValue = fields.if_contains("name");
        // A name that is not text names no file either.
        if (!nameValue || !nameValue->is_string())
            return failure("Missing name of new project.");
        name = std::string(nameValue->get_string());
        const auto *document = fields.if_contains("project_json");
        if (!document || document->is_null())
            return failure("Missing project_json of new project.");
        project = TessaroProject::fromJson(*document);
        if (!project)
            return failure("Format of project_json does not fit.");
    }

    DBWrapper wrapper(fileSettings());
    if (wrapper.Open(name, ""))
        return failure("Unable to open database");
    const auto db = wrapper.DB();
    const Error error = db ? project->Persist(*db) : Error("sql: database is closed");
    wrapper.Close();
    if (error) {
        std::cout << *error << std::endl;
        return failure("Unable to persist project json.");
    }
    return ProjectJsonAnswer{true, "Project json persisted successfully.", std::nullopt};
}

} // namespace tessaro::models
