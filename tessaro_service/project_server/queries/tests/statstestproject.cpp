#include "statstestproject.h"

#include "request.h"
#include "serviceschema.h"
#include "timestamp.h"

#include <algorithm>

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

StatsTestProject::StatsTestProject(Backend backend)
    : m_project(std::make_unique<models::testing::TestProject>(backend))
{
    if (!m_project->ready())
        return;
    m_env = std::make_unique<UserEnv>(boost::uuids::uuid{}, nullptr, nullptr, true,
                                      m_project->settings());
    const auto error = m_env->connect(m_project->path(), m_project->uuid());
    EXPECT_FALSE(error) << *error;
    m_ready = !error && m_env->db();
}

StatsTestProject::~StatsTestProject()
{
    if (m_env)
        m_env->disconnect();
}

json::value StatsTestProject::run(const std::string &request)
{
    return json::parse(graphql::executeRequest(serviceSchema(), request, m_env.get()));
}

json::value StatsTestProject::data(const std::string &request)
{
    const json::value result = run(request);
    EXPECT_FALSE(result.as_object().contains("errors")) << json::serialize(result);
    return result.at("data");
}

void StatsTestProject::motif(std::int64_t id, std::int64_t parent, const std::string &author,
                         const std::string &timestamp)
{
    db().exec("insert into tbl_motif (\"motifId\", author, color, \"parentMotifId\", title, x, y, "
              "timestamp) values (?, ?, ?, ?, ?, 0, 0, ?)",
              {id, author, "#00000" + std::to_string(id % 10), parent,
               "Motif " + std::to_string(id), stamp(timestamp)});
}

void StatsTestProject::coding(std::int64_t id, std::int64_t motif, std::int64_t source,
                          std::int64_t question, std::int64_t start, std::int64_t length,
                          const std::optional<std::string> &author, const std::string &timestamp)
{
    db().exec("insert into tbl_highlight (\"highlightId\", author, \"questionId\", \"motifId\", "
              "\"sourceId\", start, length, timestamp) values (?, ?, ?, ?, ?, ?, ?, ?)",
              {id, author, question, motif, source, start, length, stamp(timestamp)});
}

void StatsTestProject::source(std::int64_t id, const std::string &title)
{
    db().exec("insert into tbl_source (\"sourceId\", author, icon, title) "
              "values (?, 'ann', '', ?)",
              {id, title});
}

void StatsTestProject::question(std::int64_t id, const std::string &text, int order)
{
    db().exec("insert into tbl_question (\"questionId\", question, \"questionOrder\") "
              "values (?, ?, ?)",
              {id, text, order});
}

void StatsTestProject::answer(std::int64_t id, std::int64_t source, std::int64_t question,
                          const std::string &text)
{
    db().exec("insert into tbl_question_answer (\"answerId\", answer, author, \"questionId\", "
              "\"sourceId\") values (?, ?, 'ann', ?, ?)",
              {id, text, question, source});
}

void StatsTestProject::group(std::int64_t link, std::int64_t group, std::int64_t motif)
{
    db().exec("insert into tbl_level_motif (id, level, \"motifId\") values (?, ?, ?)",
              {link, group, motif});
}

void StatsTestProject::metadataKey(std::int64_t id, const std::string &key)
{
    db().exec("insert into tbl_source_metadata_key (\"keyId\", key) values (?, ?)", {id, key});
}

void StatsTestProject::metadataValue(std::int64_t id, std::int64_t key, const std::string &value)
{
    db().exec("insert into tbl_source_metadata_value (\"valueId\", \"keyId\", value) "
              "values (?, ?, ?)",
              {id, key, value});
}

void StatsTestProject::metadata(std::int64_t id, std::int64_t source, std::int64_t key,
                            std::int64_t value)
{
    db().exec("insert into tbl_source_metadata (\"metadataId\", author, \"keyId\", \"sourceId\", "
              "\"valueId\") values (?, 'ann', ?, ?, ?)",
              {id, key, source, value});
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
