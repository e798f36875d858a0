#include "codingproject.h"

#include "database.h"
#include "idmanager.h"
#include "request.h"
#include "serviceschema.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace tessaro::testing {

CodingProject::CodingProject(models::testing::Backend backend) : m_project(backend)
{
    if (!m_project.ready())
        return;
    m_env = std::make_unique<UserEnv>(boost::uuids::uuid{}, nullptr, nullptr, true,
                                      m_project.settings());
    if (const auto error = m_env->connect(m_project.path(), m_project.uuid())) {
        ADD_FAILURE() << "cannot open the project: " << *error;
        return;
    }
    m_ready = true;
}

CodingProject::~CodingProject()
{
    if (m_env)
        m_env->disconnect();
}

boost::json::value CodingProject::run(const std::string &request)
{
    return boost::json::parse(graphql::executeRequest(serviceSchema(), request, m_env.get()));
}

boost::json::value CodingProject::field(const std::string &request, const std::string &name)
{
    const boost::json::value result = run(request);
    EXPECT_FALSE(result.as_object().contains("errors")) << request << "\n" << result;
    const auto *data = result.as_object().if_contains("data");
    if (!data || !data->is_object() || !data->as_object().contains(name)) {
        ADD_FAILURE() << "no " << name << " in " << result;
        return nullptr;
    }
    return data->as_object().at(name);
}

std::int64_t CodingProject::count(const std::string &table)
{
    return db().query("select count(*) from " + table).value(0, 0).toInt();
}

void CodingProject::rereadCounters()
{
    m_env->idManager()->reset(db());
}

void CodingProject::addMotif(std::int64_t id, const std::string &color, const std::string &author)
{
    db().exec("insert into tbl_motif (\"motifId\", author, color, \"parentMotifId\", title, x, y, "
              "timestamp) values (?, ?, ?, -1, 'm', 0, 0, ?)",
              {id, author, color, models::Timestamp::now()});
}

void CodingProject::addCoding(std::int64_t id, std::int64_t motif, std::int64_t source,
                              std::int64_t question, std::int64_t start, std::int64_t length,
                              const std::string &author)
{
    db().exec("insert into tbl_highlight (\"highlightId\", author, \"questionId\", \"motifId\", "
              "\"sourceId\", start, length, timestamp) values (?, ?, ?, ?, ?, ?, ?, ?)",
              {id, author, question, motif, source, start, length, models::Timestamp::now()});
}

} // namespace tessaro::testing
