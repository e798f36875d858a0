// Altered copies of a small generated project, opened through the service as the application
// opens them: the document GET of the open dialog's password probe, "dbOpen", the requests that
// follow an open (file type, version, open lock) and "dbClose". Nothing in the file is lost or
// runs, no file that is not a project is written, and a damaged one is refused with its table.

#include "support/serviceprocess.h"
#include "support/testclient.h"

#include "projectgenerator.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;
namespace json = boost::json;

// Handed to the service as its request timeout, and also the base of the time the probe may take.
constexpr auto Budget = 3s;
// Slack on top of the service's own limit: the probe has 3 + 5 = 8 seconds before the test calls
// it too slow.
constexpr auto Margin = 5s;

// Runs statements on a file with the plain library, as another program would.
void alter(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it; error stays null when the statements
    // succeed. The result is asserted only after the close, so a failing statement does not leave
    // the database open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The comparison by bytes notices any write, even one that leaves the rows the same. An empty file
// gives an empty string.
std::string bytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

// Every row of every table as text, the rows of a table sorted.
using Contents = std::map<std::string, std::vector<std::string>>;
// Compares what a file holds regardless of page layout and row order. SQLite reads a file only
// when a statement needs it, so a text file still opens here; preparing the first query then fails
// and the map stays empty.
Contents contents(const std::string &path)
{
    Contents all;
    sqlite3 *db = nullptr;
    // Read-only, so that taking the snapshot cannot change the file. SQLite usually hands out a
    // handle even when opening fails, which is why it is closed on that path too.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return all;
    }
    std::vector<std::string> tables;
    sqlite3_stmt *statement = nullptr;
    // Only real tables are listed. Views must stay out: one case replaces v_highlight with a query
    // that never ends, and selecting from it would hang the test. The sqlite_ names are SQLite's
    // own bookkeeping.
    if (sqlite3_prepare_v2(db,
                           "select name from sqlite_master where type = 'table' and name not "
                           "like 'sqlite_%'",
                           -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    for (const std::string &table : tables) {
        // Creates the entry before any row is read, so a table that is empty still counts and its
        // loss would show in the comparison.
        std::vector<std::string> &rows = all[table];
        sqlite3_prepare_v2(db, ("select * from \"" + table + "\"").c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // A null pointer means SQL NULL, written as NULL. The byte length is asked for
                // after the text, as SQLite requires, and keeps values with embedded zero bytes
                // whole.
                const auto *text = sqlite3_column_text(statement, c);
                row += std::string(sqlite3_column_name(statement, c)) + "="
                       + (text ? std::string(reinterpret_cast<const char *>(text),
                                             sqlite3_column_bytes(statement, c))
                               : std::string("NULL"))
                       + ";";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        // A select without "order by" promises no order, so rows are sorted to make two snapshots
        // comparable.
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return all;
}

// Each test gets its own service process, connection and generated base project. The tests alter
// and open copies only, so the base stays as generated.
class DamagedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<ServiceProcess>(std::vector<std::string>{"-local"},
                                                     m_dir.path(),
                                                     std::map<std::string, std::string>{
                                                         {"request_timeout_seconds",
                                                          std::to_string(Budget.count())}});
        ASSERT_EQ(m_client.connect(m_service->port(), "/", bearer(m_service->localToken())), "");

        // The cases rely on these numbers: they expect 3 sources and 30 highlights in the
        // document, and the parent cycles address motif ids 1 to 5.
        bench::ProjectSize size;
        size.sources = 3;
        size.codings = 30;
        size.memos = 3;
        size.motifs = 8;
        size.answerLength = 200;
        size.metadataKeys = 1;
        size.groups = 1;
        size.chatMessages = 2;
        m_base = m_dir.file("base.tpj");
        bench::generateProject(m_base, size);
    }

    // Sends one query over the shared connection under a fresh message id (i_1, i_2 and so on) and
    // returns its json_data. GraphQL errors also come with status 200, inside json_data, so
    // callers must look for "errors" themselves.
    json::value run(const std::string &query)
    {
        const json::value reply = m_client.request("i_" + std::to_string(++m_counter), query);
        EXPECT_EQ(reply.at("status"), 200);
        return reply.at("json_data");
    }

    // The path goes into the query string unencoded, so file names must not hold blanks or other
    // characters special to a URL.
    HttpResult get(const std::string &path)
    {
        return httpRequest(m_service->port(), "GET", "/v1/projects/json?name=" + path, {},
                           bearer(m_service->localToken()));
    }

    // Declared before the service and therefore destroyed after it: the process is gone before its
    // directory is.
    TemporaryDirectory m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    WsClient m_client;
    int m_counter = 0;
    std::string m_base;
};

// The probe gives this message for each file that is not a project. "dbOpen" gives it too, except
// for the text file, where SQLite's own message is expected.
const char *const Refused = "The file is not a project.";
// The recursion has no end condition, so the count never yields its row. Any statement that
// reaches it runs until it is interrupted.
const char *const Spin = "with recursive c(x) as (select 1 union all select x + 1 from c) "
                         "select count(*) from c";

TEST_F(DamagedFiles, NothingIsLostRunOrWrittenWhereItDoesNotBelong)
{
    struct Case
    {
        const char *name;
        // Damages the case's own copy, before the snapshots are taken, so the damage itself is
        // part of the state that must be kept.
        std::function<void(const std::string &path)> alter;
        bool project;          // the GET answers a document
        std::string openError; // empty: the file opens; else what the refusal says
        // May be left empty; otherwise it gets the probe's project_json, and only where project is
        // true.
        std::function<void(const json::value &document)> checkDocument;
        // Run while the file is open, with what the base project answers to the same request.
        std::string request;
    };
    const Case cases[] = {
        {"motifs table missing",
         [](const std::string &path) { alter(path, "drop table tbl_motif"); }, true,
         "The project file is damaged: the table tbl_motif is missing, but rows of "
         "tbl_highlight refer to it.",
         [](const json::value &document) {
             // The probe is more lenient than "dbOpen" here: it still answers a document, with no
             // motifs and all 3 sources, while the open is refused.
             EXPECT_EQ(document.at("motifs"), json::array());
             EXPECT_EQ(document.at("sources").as_array().size(), 3u);
         }},
        {"sources table missing",
         [](const std::string &path) { alter(path, "drop table tbl_source"); },
         true,
         "The project file is damaged: the table tbl_source is missing, but rows of "
         "tbl_highlight refer to it.",
         {}},
        {"a trigger that deletes the answers",
         [](const std::string &path) {
             // Both insert and update are covered because saving a preference may do either. If
             // one of the triggers fired, the missing answers would show in the final comparison
             // of contents.
             alter(path, "create trigger wipe_insert after insert on tbl_preference begin "
                         "delete from tbl_question_answer; end; "
                         "create trigger wipe_update after update on tbl_preference begin "
                         "delete from tbl_question_answer; end");
         },
         true,
         "",
         {}},
        {"a spinning trigger and a spinning view",
         [](const std::string &path) {
             // Any write to tbl_preference that fires a trigger, and any read of v_highlight,
             // would hang until interrupted. The view is replaced as well so that reading is
             // tested along with writing.
             alter(path, std::string("create trigger spin before insert on tbl_preference begin ")
                             + "select (" + Spin + "); end; "
                             + "create trigger spin_update before update on tbl_preference "
                               "begin select ("
                             + Spin + "); end; drop view v_highlight; create view v_highlight "
                             + "as " + Spin);
         },
         true, "",
         [](const json::value &document) {
             // All 30 codings must arrive although the view can no longer deliver them.
             EXPECT_EQ(document.at("highlights").as_array().size(), 30u);
         }},
        {"an invalid byte in a protected project",
         [](const std::string &path) {
             // The bytes are 'A', 0xFF and 'B'. 0xFF never occurs in valid UTF-8, and the cast
             // stores it unchecked. Only the answer with the lowest rowid is altered.
             alter(path, "insert into tbl_preference (key, value) values ('___db_encrypted', "
                         "'1'); update tbl_question_answer set answer = cast(x'41ff42' as text) "
                         "where rowid = (select min(rowid) from tbl_question_answer)");
         },
         true, "",
         [](const json::value &document) {
             const auto &answers = document.at("question_answers").as_array();
             EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [](const json::value &a) {
                 // The invalid byte is expected as U+FFFD, which is EF BF BD in UTF-8. The literal
                 // is split because a hex escape takes every hex digit that follows, so a 'B'
                 // right after \xBD would become part of it.
                 return a.at("answer")
                        == "A\xEF\xBF\xBD"
                           "B";
             }));
         }},
        {"another program's database",
         [](const std::string &path) {
             // The project copy is removed first so that SQLite creates a new file holding just
             // the notes table. Otherwise the table would be added to a valid project.
             std::filesystem::remove(path);
             alter(path, "create table notes (id integer primary key, body text); "
                         "insert into notes values (1, 'kept')");
         },
         false,
         Refused,
         {}},
        {"a text file",
         [](const std::string &path) { std::ofstream(path, std::ios::trunc) << "some notes\n"; },
         false,
         "file is not a database",
         {}},
        {"an empty file",
         [](const std::string &path) { std::filesystem::resize_file(path, 0); },
         false,
         Refused,
         {}},
        {"positions stored as text",
         [](const std::string &path) {
             // SQLite cannot change a column's type in place, so the table is renamed, rebuilt
             // with start and length as text, filled and dropped. The request works with these
             // lengths and must answer just as the unaltered project does.
             alter(path, "alter table tbl_highlight rename to typed; "
                         "create table tbl_highlight (\"highlightId\", author, \"questionId\", "
                         "\"motifId\", \"sourceId\", start text, length text, timestamp); "
                         "insert into tbl_highlight select \"highlightId\", author, "
                         "\"questionId\", \"motifId\", \"sourceId\", cast(start as text), "
                         "cast(length as text), timestamp from typed; drop table typed");
         },
         true,
         "",
         {},
         "{ sourceCodedLengthById { id coded_length } highlightsCoverageByAuthor { author len "
         "count totalLen } }"},
        {"parents in a two- and a three-cycle",
         [](const std::string &path) {
             // Leaves 1 -> 2 -> 1 and 3 -> 4 -> 5 -> 3. Following the parents up to a root would
             // never end. The project must open all the same, and the final comparison requires
             // the cycles to be left as they are.
             alter(path, "update tbl_motif set \"parentMotifId\" = 2 where \"motifId\" = 1; "
                         "update tbl_motif set \"parentMotifId\" = 1 where \"motifId\" = 2; "
                         "update tbl_motif set \"parentMotifId\" = 4 where \"motifId\" = 3; "
                         "update tbl_motif set \"parentMotifId\" = 5 where \"motifId\" = 4; "
                         "update tbl_motif set \"parentMotifId\" = 3 where \"motifId\" = 5");
         },
         true,
         "",
         {}},
    };

    // What the unaltered project answers.
    const auto answerOf = [&](const std::string &path, const std::string &request) {
        // Serializing the path as JSON adds the quotes and escapes it for use as a string in the
        // query.
        run("mutation { dbOpen(name: " + json::serialize(json::value(path))
            + ", uuid: \"\") { status } }");
        const json::value answer = run(request);
        // The connection is shared, so the project is closed before the case opens its own file.
        run("mutation { dbClose { status } }");
        return answer;
    };

    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        json::value expected;
        if (!test.request.empty()) {
            const std::string copy = m_dir.file("unaltered.tpj");
            std::filesystem::copy_file(m_base, copy,
                                       std::filesystem::copy_options::overwrite_existing);
            expected = answerOf(copy, test.request);
        }
        std::string name = test.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '\'', '_');
        const std::string path = m_dir.file(name + ".tpj");
        // Without the overwrite option copy_file throws if the target exists, so two cases must
        // not end up with the same file name.
        std::filesystem::copy_file(m_base, path);
        test.alter(path);
        // A failed assertion inside alter leaves only that function, so the loop has to stop the
        // test itself.
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string bytesBefore = bytes(path);
        Contents before = contents(path);

        // The open dialog's probe.
        const auto started = std::chrono::steady_clock::now();
        const HttpResult probe = get(path);
        // Matters most for the spinning case: a probe caught in the view would not answer in time
        // by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - started, Budget + Margin);
        json::value answer;
        // Parsing throws on a body that is not JSON; the assertion then ends the test and shows
        // the body.
        ASSERT_NO_THROW(answer = json::parse(probe.body)) << probe.body;
        EXPECT_EQ(answer.at("status"), test.project) << probe.body;
        if (!test.project) {
            EXPECT_EQ(answer.at("message"), Refused);
        }
        if (test.checkDocument && test.project)
            test.checkDocument(answer.at("project_json"));
        EXPECT_EQ(bytes(path), bytesBefore) << "the probe wrote into the file";

        const json::value opened = run("mutation { dbOpen(name: "
                                       + json::serialize(json::value(path))
                                       + ", uuid: \"\") { status } }");
        if (!test.openError.empty()) {
            // A refusal is a null result next to an "errors" entry, not a failed request, so run
            // still sees status 200.
            EXPECT_TRUE(opened.at("data").at("dbOpen").is_null()) << opened;
            EXPECT_EQ(opened.at("errors").at(0).at("message"), test.openError.c_str());
            EXPECT_EQ(bytes(path), bytesBefore) << "a refused file was written";
            // Nothing was opened, so there is nothing to close and no later content to compare.
            continue;
        }
        ASSERT_EQ(opened.at("data").at("dbOpen").at("status"), "open") << opened;
        if (!test.request.empty()) {
            EXPECT_EQ(run(test.request), expected);
        }
        // What the application asks and writes once a project is open.
        EXPECT_EQ(run("{ preferenceQueryById(key: \"___single_question\") { value } }")
                      .at("data")
                      .at("preferenceQueryById")
                      .at("value"),
                  "1");
        // These saves would set off the triggers planted above. A spinning one would hold the save
        // up, and a deleting one would empty the answers without any error, which only the
        // comparison below can notice.
        for (const char *key : {"___cloud_version", "___db_open_lock"}) {
            const json::value saved = run(std::string("mutation { preferenceCreateOrUpdate(key: \"")
                                          + key + "\", value: \"1\") { key } }");
            EXPECT_FALSE(saved.as_object().contains("errors")) << saved;
        }
        run("mutation { dbClose { status } }");

        Contents after = contents(path);
        // Preferences are left out because the two saves above change them on purpose. Every other
        // table must hold the same rows as before the open.
        before.erase("tbl_preference");
        after.erase("tbl_preference");
        EXPECT_EQ(after, before);
    }
}

// Opening a project that is up to date and needs no repair leaves its file exactly as it was:
// reading it takes no write lock, so it cannot get in the way of another writer.
TEST_F(DamagedFiles, AnUpToDateProjectIsNotWrittenByOpening)
{
    const std::string path = m_dir.file("sound.tpj");
    std::filesystem::copy_file(m_base, path);
    const std::string before = bytes(path);
    // The second round catches a first open that leaves something behind for the next one to
    // write.
    for (int round = 0; round < 2; ++round) {
        const json::value opened = run("mutation { dbOpen(name: "
                                       + json::serialize(json::value(path))
                                       + ", uuid: \"\") { status } }");
        ASSERT_EQ(opened.at("data").at("dbOpen").at("status"), "open") << opened;
        // Makes sure the project is really read while open, so unchanged bytes are not just the
        // result of an open that did nothing.
        EXPECT_GT(run("{ highlightQueryList { id } }")
                      .at("data")
                      .at("highlightQueryList")
                      .as_array()
                      .size(),
                  0u);
        // Closed before the bytes are compared, so a write made on closing would be noticed as
        // well.
        run("mutation { dbClose { status } }");
        EXPECT_EQ(bytes(path), before) << "round " << round;
    }
}

} // namespace
} // namespace tessaro::testing
