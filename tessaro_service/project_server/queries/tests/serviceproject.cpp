#include "serviceproject.h"

#include "database.h"
#include "idmanager.h"
#include "request.h"
#include "serviceschema.h"
#include "timestamp.h"

#include <boost/uuid/nil_generator.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace tessaro::testing {

namespace json = boost::json;

namespace {

models::SqlValue stamp(const std::string &text)
{
    const auto parsed = models::Timestamp::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? models::SqlValue(*parsed) : models::SqlValue();
}

} // namespace

ServiceProject::ServiceProject(Backend backend, Opening opening)
    : m_project(std::make_unique<models::testing::TestProject>(backend))
{
    if (!m_project->ready())
        return;
    m_env = std::make_unique<UserEnv>(boost::uuids::nil_uuid(), nullptr, nullptr, true,
                                      m_project->settings());
    if (opening == Opening::Request) {
        const json::value opened = data("mutation { dbOpen(name: " + quoted(m_project->path())
                                        + ", uuid: " + quoted(m_project->uuid()) + ") { status } }");
        if (opened.at("dbOpen").at("status") != "open") {
            ADD_FAILURE() << "the project did not open: " << opened;
            return;
        }
    } else if (const auto error = m_env->connect(m_project->path(), m_project->uuid())) {
        ADD_FAILURE() << "cannot open the project: " << *error;
        return;
    }
    m_ready = m_env->db() != nullptr;
}

ServiceProject::~ServiceProject()
{
    if (m_env)
        m_env->disconnect();
    m_env.reset();
    m_project.reset();
}

json::value ServiceProject::run(const std::string &request, const std::string &variables)
{
    graphql::Request r;
    r.text = request;
    r.context = m_env.get();
    r.variablesJson = variables;
    return json::parse(graphql::executeRequest(serviceSchema(), r));
}

json::value ServiceProject::data(const std::string &request, const std::string &variables)
{
    const json::value result = run(request, variables);
    EXPECT_EQ(result.as_object().count("errors"), 0u) << request << "\n" << result;
    return result.at("data");
}

json::value ServiceProject::field(const std::string &request, const std::string &name)
{
    const json::value result = run(request);
    EXPECT_FALSE(result.as_object().contains("errors")) << request << "\n" << result;
    const auto *data = result.as_object().if_contains("data");
    if (!data || !data->is_object() || !data->as_object().contains(name)) {
        ADD_FAILURE() << "no " << name << " in " << result;
        return nullptr;
    }
    return data->as_object().at(name);
}

std::string ServiceProject::error(const std::string &request)
{
    const json::value result = run(request);
    const auto *errors = result.as_object().if_contains("errors");
    if (!errors || errors->as_array().size() != 1) {
        ADD_FAILURE() << "expected one error: " << request << "\n" << result;
        return {};
    }
    return std::string(errors->at(0).at("message").as_string());
}

std::int64_t ServiceProject::count(const std::string &table)
{
    return db().query("select count(*) from " + table).value(0, 0).toInt();
}

void ServiceProject::rereadCounters()
{
    m_env->idManager()->reset(db());
}

void ServiceProject::insertMotif(std::int64_t id, std::int64_t parent, const std::string &author,
                                 const std::string &color, const std::string &title,
                                 const models::SqlValue &timestamp)
{
    db().exec("insert into tbl_motif (\"motifId\", author, color, \"parentMotifId\", title, x, y, "
              "timestamp) values (?, ?, ?, ?, ?, 0, 0, ?)",
              {id, author, color, parent, title, timestamp});
}

void ServiceProject::motif(std::int64_t id, std::int64_t parent, const std::string &author,
                           const std::string &timestamp)
{
    insertMotif(id, parent, author, "#00000" + std::to_string(id % 10),
                "Motif " + std::to_string(id), stamp(timestamp));
}

void ServiceProject::addMotif(std::int64_t id, const std::string &color, const std::string &author)
{
    insertMotif(id, -1, author, color, "m", models::Timestamp::now());
}

void ServiceProject::insertCoding(std::int64_t id, std::int64_t motif, std::int64_t source,
                                  std::int64_t question, std::int64_t start, std::int64_t length,
                                  const models::SqlValue &author, const models::SqlValue &timestamp)
{
    db().exec("insert into tbl_highlight (\"highlightId\", author, \"questionId\", \"motifId\", "
              "\"sourceId\", start, length, timestamp) values (?, ?, ?, ?, ?, ?, ?, ?)",
              {id, author, question, motif, source, start, length, timestamp});
}

void ServiceProject::coding(std::int64_t id, std::int64_t motif, std::int64_t source,
                            std::int64_t question, std::int64_t start, std::int64_t length,
                            const std::optional<std::string> &author, const std::string &timestamp)
{
    insertCoding(id, motif, source, question, start, length, author, stamp(timestamp));
}

void ServiceProject::addCoding(std::int64_t id, std::int64_t motif, std::int64_t source,
                               std::int64_t question, std::int64_t start, std::int64_t length,
                               const std::string &author)
{
    insertCoding(id, motif, source, question, start, length, author, models::Timestamp::now());
}

void ServiceProject::source(std::int64_t id, const std::string &title)
{
    db().exec("insert into tbl_source (\"sourceId\", author, icon, title) "
              "values (?, 'ann', '', ?)",
              {id, title});
}

void ServiceProject::question(std::int64_t id, const std::string &text, int order)
{
    db().exec("insert into tbl_question (\"questionId\", question, \"questionOrder\") "
              "values (?, ?, ?)",
              {id, text, order});
}

void ServiceProject::answer(std::int64_t id, std::int64_t source, std::int64_t question,
                            const std::string &text)
{
    db().exec("insert into tbl_question_answer (\"answerId\", answer, author, \"questionId\", "
              "\"sourceId\") values (?, ?, 'ann', ?, ?)",
              {id, text, question, source});
}

void ServiceProject::group(std::int64_t link, std::int64_t group, std::int64_t motif)
{
    db().exec("insert into tbl_level_motif (id, level, \"motifId\") values (?, ?, ?)",
              {link, group, motif});
}

void ServiceProject::metadataKey(std::int64_t id, const std::string &key)
{
    db().exec("insert into tbl_source_metadata_key (\"keyId\", key) values (?, ?)", {id, key});
}

void ServiceProject::metadataValue(std::int64_t id, std::int64_t key, const std::string &value)
{
    db().exec("insert into tbl_source_metadata_value (\"valueId\", \"keyId\", value) "
              "values (?, ?, ?)",
              {id, key, value});
}

void ServiceProject::metadata(std::int64_t id, std::int64_t source, std::int64_t key,
                              std::int64_t value)
{
    db().exec("insert into tbl_source_metadata (\"metadataId\", author, \"keyId\", \"sourceId\", "
              "\"valueId\") values (?, 'ann', ?, ?, ?)",
              {id, key, source, value});
}

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string graphqlArguments(const json::object &values)
{
    std::string out;
    for (const auto &member : values) {
        out += (out.empty() ? "" : ", ") + std::string(member.key()) + ": ";
        const json::value &value = member.value();
        if (value.is_string())
            out += quoted(std::string(value.as_string()));
        else
            out += json::serialize(value);
    }
    return out;
}

std::int64_t integerAt(const json::value &object, const char *member)
{
    return object.at(member).to_number<std::int64_t>();
}

std::vector<std::int64_t> integers(const json::value &list, const char *member)
{
    std::vector<std::int64_t> values;
    for (const json::value &item : list.as_array())
        values.push_back(item.at(member).to_number<std::int64_t>());
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace tessaro::testing
