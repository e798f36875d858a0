/*
 * Tests the conversion between a stored project and its JSON document in both directions. Most
 * tests use a SQLite file and the two Convert functions, comparing whole answer texts, so field
 * order and the final newline are part of what is fixed here; several then reopen the project to
 * see what reached the tables. The last suite works on TessaroProject directly, taking a document
 * through fromJson, Persist, Load and toJson on both backends. Two rules recur: a document is
 * stored completely or not at all, and storing it again overwrites its rows.
 */
#include "testproject.h"

#include "projectjsonanswer.h"
#include "tessaroproject.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

// An empty project still writes all of its lists, each as [] rather than null, and in this order.
// The text is compared character by character, so a reordered or renamed list shows up as a
// failure.
const char EmptyDocument[]
    = R"({"highlights":[],"group_motifs":[],"groups":[],"memos":[],"preferences":[],)"
      R"("question_answers":[],"questions":[],"motif_shortcut_keys":[],"motifs":[],"sources":[],)"
      R"("source_metadatas":[],"source_metadata_keys":[],"source_metadata_values":[],)"
      R"("chat_messages":[]})";

// Embeds the document as a JSON object, not as a string. The parse throws on malformed text and
// keeps just the last of repeated keys, so tests of broken or repeated input build their request
// body as raw text instead.
std::string post(const std::string &path, const std::string &document)
{
    boost::json::object body;
    body["name"] = path;
    body["project_json"] = boost::json::parse(document);
    const ProjectJsonAnswer answer = ConvertProjectFromJSON(boost::json::serialize(body));
    return answer.toJsonText();
}

// The message is inserted without escaping, so it must not contain quotes or backslashes. The
// newline at the end belongs to the answer.
std::string ok(const char *message)
{
    return std::string("{\"message\":\"") + message + "\",\"status\":true}\n";
}

// A refusal has the same shape as a success without a document; the status alone tells them apart.
std::string refused(const char *message)
{
    return std::string("{\"message\":\"") + message + "\",\"status\":false}\n";
}

// Uses EXPECT because ASSERT cannot return from a function with a result. If the document is
// absent, the failure is recorded and an empty object is returned, so a later at() on it throws.
boost::json::object documentOf(const ProjectJsonAnswer &answer)
{
    EXPECT_TRUE(answer.projectJson);
    return boost::json::parse(answer.projectJson.value_or("{}")).as_object();
}

} // namespace

TEST(ProjectJsonGet, AnswersAndEmptyProjects)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    // No name at all is refused, whereas the empty name further down is accepted and answered as
    // an empty project.
    EXPECT_EQ(ConvertProjectToJSON(std::nullopt).toJsonText(),
              refused("Unable to acquire name from url"));
    // A file that does not exist yet counts as an empty project, but a folder that does not exist
    // is an error.
    EXPECT_EQ(ConvertProjectToJSON(project.folder() + "/missing/p.tpj").toJsonText(),
              refused("Unable to open database"));

    const std::string expected
        = std::string("{\"message\":\"Project json generated successfully.\",\"project_json\":")
          + EmptyDocument + ",\"status\":true}\n";
    // A read: where no file is, the project is empty and no file is made.
    EXPECT_EQ(ConvertProjectToJSON(project.path()).toJsonText(), expected);
    EXPECT_FALSE(std::filesystem::exists(project.path()));
    EXPECT_EQ(ConvertProjectToJSON(std::string()).toJsonText(), expected);
}

TEST(ProjectJsonGet, WritesEveryFieldInDocumentForm)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    {
        // The block ends the wrapper's life before the conversion opens the same file.
        auto wrapper = project.open();
        Database &db = *wrapper->DB();
        // Without a column list the values follow the table's column order: here NULL is the
        // description, -1 the parent and 'Joy' the title. A change of that order breaks this
        // insert.
        db.exec("insert into tbl_motif values (1, 'ann', '#ff0000', NULL, -1, 'Joy', 10, 20, "
                "'2020-03-01 14:05:09.5+01:00')");
        db.exec("insert into tbl_source (\"sourceId\", author, icon, title, timestamp) "
                "values (2, 'ann', 'text', NULL, NULL)");
        db.exec("insert into tbl_highlight values (3, 'bob', 1, 1, 2, 0, 4, "
                "'2021-01-02 03:04:05+00:00')");
        // Leaves most columns unset to show their defaults, and gives the author a quote, a line
        // break and angle brackets to test the escaping.
        db.exec("insert into tbl_memo (\"memoId\", author) values (4, 'a \"quote\"\n<tag>')");
        db.exec("insert into tbl_source_metadata_key (\"keyId\", key) values (5, 'age')");
        db.exec("insert into tbl_question_answer (\"answerId\", answer, \"questionId\", "
                "\"sourceId\") values (6, 'text', 1, 2)");
    }
    const ProjectJsonAnswer answer = ConvertProjectToJSON(project.path());
    ASSERT_TRUE(answer.status);
    const std::string &json = *answer.projectJson;
    // Searches for one record at a time, so a failure names the record that differs and prints the
    // whole document with it.
    const auto contains = [&json](const std::string &part) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin " << json;
    };
    // The highlight row holds no colour; the "#ff0000" comes from motif 1, to which it refers. The
    // stored time with a space and +00:00 is written with a T and a Z.
    contains(R"("highlights":[{"id":3,"author":"bob","questionId":1,"motifId":1,"sourceId":2,)"
             R"("start":0,"length":4,"timestamp":"2021-01-02T03:04:05Z","color":"#ff0000"}])");
    // An offset other than zero is kept as it is, along with the fraction, instead of being
    // converted to UTC. The motif's own highlights member stays null even though highlight 3
    // points to this motif.
    contains(R"("motifs":[{"id":1,"author":"ann","color":"#ff0000","description":null,)"
             R"("parentMotifId":-1,"title":"Joy","x":10,"y":20,)"
             R"("timestamp":"2020-03-01T14:05:09.5+01:00","highlights":null}])");
    // A missing title stays null, but a missing timestamp is written as the zero time, since that
    // field has no null form.
    contains(R"("sources":[{"id":2,"author":"ann","icon":"text","title":null,)"
             R"("timestamp":"0001-01-01T00:00:00Z"}])");
    // Unset numbers become 0 and unset content stays null. Quotes and line breaks are escaped,
    // while the angle brackets pass through unchanged.
    contains(R"("memos":[{"id":4,"author":"a \"quote\"\n<tag>","content":null,"questionId":0,)"
             R"("sourceId":0,"start":0,"length":0,"timestamp":"0001-01-01T00:00:00Z"}])");
    contains(R"("source_metadata_keys":[{"id":5,"key":"age","multipleChoice":null,)"
             R"("sortValuesAlphabetically":null}])");
    // Text fields differ in how they show a missing value: the author becomes an empty string,
    // unlike the title of a source or the content of a memo, which stay null.
    contains(R"("question_answers":[{"id":6,"answer":"text","author":"","questionId":1,)"
             R"("sourceId":2,"timestamp":"0001-01-01T00:00:00Z","question":""}])");
    EXPECT_NO_THROW(boost::json::parse(json));
}

// The checks run in order: the body must be an object with a text name, then project_json must be
// present and not null, and then its contents must fit. The message tells which step refused, so a
// body that cannot be parsed at all is reported as a missing name.
TEST(ProjectJsonPost, RefusesUnreadableRequestsWithoutWriting)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    // The path as a quoted and escaped JSON string, ready to be pasted into the raw bodies below.
    const std::string name = boost::json::serialize(boost::json::value(project.path()));
    struct Case
    {
        // Raw text, because several bodies are not valid JSON or repeat a key. In the last one the
        // valid object is replaced by the later "text", as the last occurrence counts, and the
        // project_json nested inside it plays no part.
        std::string body;
        const char *message;
    };
    // Both ends of the request are strict: text after the closing brace is refused, and "Name"
    // does not stand for "name". Numbers must fit their field: 4294967296 is 2^32, too large for a
    // 32-bit order, and 18446744073709551616 is 2^64, too large for a 64-bit id. Times need the T
    // form and a real date, so 31 February, second 60 and an offset of +24:00 all fail. A 1 is not
    // accepted as a boolean, nor a quoted "1" as an id.
    const Case cases[] = {
        {"not json", "Missing name of new project."},
        {R"({"name": )" + name + R"(, "project_json": {}} trailing)",
         "Missing name of new project."},
        {R"({"Name": )" + name + R"(, "project_json": {}})", "Missing name of new project."},
        {"[1, 2]", "Missing name of new project."},
        {R"({"project_json": {}})", "Missing name of new project."},
        {R"({"name": null, "project_json": {}})", "Missing name of new project."},
        {R"({"name": 5, "project_json": {}})", "Missing name of new project."},
        {R"({"name": )" + name + "}", "Missing project_json of new project."},
        {R"({"name": )" + name + R"(, "project_json": null})",
         "Missing project_json of new project."},
        {R"({"name": )" + name + R"(, "project_json": []})", "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"motifs": {}}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"motifs": [{"id": "1"}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"motifs": [{"id": 1.5}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"motifs": [{"title": true}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"sources": [{"timestamp": "2020-03-01 10:00:00"}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"motifs": [{"highlights": [{"start": "x"}]}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"source_metadata_keys": [{"multipleChoice": 1}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"questions": [{"questionOrder": 4294967296}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"sources": [{"timestamp": "2021-02-31T10:00:00Z"}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"memos": [{"timestamp": "2021-12-31T23:59:60Z"}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"motifs": [{"timestamp": "2020-03-01T10:00:00+24:00"}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"sources": [17]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"sources": [{"id": 18446744073709551616}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"sources": [{"title": ["a"]}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name + R"(, "project_json": {"motifs": [{"highlights": {}}]}})",
         "Format of project_json does not fit."},
        {R"({"name": )" + name
             + R"(, "project_json": {"memos": [], "project_json": 1}, )"
               R"("project_json": "text"})",
         "Format of project_json does not fit."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ConvertProjectFromJSON(c.body).toJsonText(), refused(c.message));
        // All cases share one path, so a file left behind by any of them would be noticed here.
        EXPECT_FALSE(std::filesystem::exists(project.path()));
    }
    // The request itself is well formed; this failure comes from opening the project, hence the
    // other message.
    EXPECT_EQ(post(project.folder() + "/missing/p.tpj", "{}"), refused("Unable to open database"));
}

TEST(ProjectJsonPost, RoundTripKeepsIdsAndValues)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    // Keys inside the document match regardless of case, as HIGHLIGHTS, ID and Content show. Some
    // parts are given on purpose to be ignored: the highlight's colour, the question text of an
    // answer, the highlights inside a motif, and the unknown key.
    const std::string document = R"({
        "HIGHLIGHTS": [{"id": 7, "author": "ann", "questionId": 1, "motifId": 3, "sourceId": 2,
                        "start": 5, "length": 9, "timestamp": "2020-03-01T14:05:09.5+01:00",
                        "color": "#ignored"}],
        "group_motifs": [{"id": 4, "groupId": 8, "motifId": 3}],
        "groups": [{"id": 8, "description": "Feelings"}],
        "memos": [{"id": 11, "content": null, "sourceId": 2}, {"ID": 12, "Content": "note"}],
        "preferences": [{"key": "___db_version", "value": "5"}],
        "question_answers": [{"id": 6, "answer": "<p>x</p>", "questionId": 1, "sourceId": 2,
                              "question": "dropped"}],
        "questions": [{"id": 1, "question": "Q", "questionOrder": 1}],
        "motif_shortcut_keys": [{"shortcutKey": "1", "motifId": 3}],
        "motifs": [{"id": 3, "color": "#00ff00", "parentMotifId": -1, "title": "Joy", "x": 1,
                    "y": -2, "highlights": [{"id": 1}]}],
        "sources": [{"id": 2, "title": "Interview", "icon": "text"}],
        "source_metadatas": [{"id": 9, "keyId": 5, "sourceId": 2, "valueId": 10}],
        "source_metadata_keys": [{"id": 5, "key": "age", "multipleChoice": false}],
        "source_metadata_values": [{"id": 10, "keyId": 5, "value": "old"}],
        "unknown": 17
    })";
    EXPECT_EQ(post(project.path(), document), ok("Project json persisted successfully."));
    // Storing the same document again overwrites instead of adding rows.
    EXPECT_EQ(post(project.path(), document), ok("Project json persisted successfully."));

    const auto answer = ConvertProjectToJSON(project.path());
    const auto back = documentOf(answer);
    // Compares a whole list, so a row duplicated by the second post fails as well. Parsed objects
    // keep the order of their fields, which lets the serialized text be compared directly.
    const auto expect = [&back](const char *list, const char *json) {
        EXPECT_EQ(boost::json::serialize(back.at(list)), json) << list;
    };
    // The posted "#ignored" is gone: the colour is read from motif 3 when the document is built.
    expect("highlights", R"([{"id":7,"author":"ann","questionId":1,"motifId":3,"sourceId":2,)"
                         R"("start":5,"length":9,"timestamp":"2020-03-01T14:05:09.5+01:00",)"
                         R"("color":"#00ff00"}])");
    expect("group_motifs", R"([{"id":4,"groupId":8,"motifId":3}])");
    expect("memos", R"([{"id":11,"author":"","content":null,"questionId":0,"sourceId":2,)"
                    R"("start":0,"length":0,"timestamp":"0001-01-01T00:00:00Z"},)"
                    R"({"id":12,"author":"","content":"note","questionId":0,"sourceId":0,)"
                    R"("start":0,"length":0,"timestamp":"0001-01-01T00:00:00Z"}])");
    // The question text is neither stored from the answer nor looked up: it comes back empty
    // although question 1 exists with the text "Q".
    expect("question_answers",
           R"([{"id":6,"answer":"<p>x</p>","author":"","questionId":1,"sourceId":2,)"
           R"("timestamp":"0001-01-01T00:00:00Z","question":""}])");
    // The posted highlights list of the motif is not stored; highlights are kept through their own
    // list at the top level.
    expect("motifs", R"([{"id":3,"author":"","color":"#00ff00","description":null,)"
                     R"("parentMotifId":-1,"title":"Joy","x":1,"y":-2,)"
                     R"("timestamp":"0001-01-01T00:00:00Z","highlights":null}])");
    // These flags have three states: the explicit false survives, while the omitted one comes back
    // as null.
    expect("source_metadata_keys", R"([{"id":5,"key":"age","multipleChoice":false,)"
                                   R"("sortValuesAlphabetically":null}])");
    expect("preferences", R"([{"key":"___db_version","value":"5"}])");
    expect("motif_shortcut_keys", R"([{"shortcutKey":"1","motifId":3}])");
    // A list left out of the posted document is the same as an empty one.
    expect("chat_messages", "[]");
}

TEST(ProjectJsonPost, AutomaticKeysForIdZero)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    // For motifs and chat messages an id of 0 asks the database to choose the key. The motif with
    // id 5 comes first, so the new one has to avoid it.
    EXPECT_EQ(post(project.path(), R"({"motifs": [{"id": 5, "parentMotifId": -1},
        {"id": 0, "parentMotifId": -1, "title": "new"}],
        "chat_messages": [{"id": 0, "message": "hi"}, {"id": 0, "message": "again"}]})"),
              ok("Project json persisted successfully."));
    auto wrapper = project.open();
    const SqlResult motifs = wrapper->DB()->query(
        "select \"motifId\", title from tbl_motif order by \"motifId\"");
    ASSERT_EQ(motifs.rowCount(), 2u);
    // Sorted by key, row 0 is the motif with id 5 and row 1 is the new one, which received the
    // next number, 6.
    EXPECT_EQ(motifs.value(1, 0).toInt(), 6);
    EXPECT_EQ(motifs.value(1, 1).toText(), "new");
    // Were 0 stored as an ordinary key, the second message would collide with the first; two
    // distinct ids show that both were kept.
    EXPECT_EQ(wrapper->DB()->query("select count(distinct id) from tbl_chat").value(0, 0).toInt(),
              2);
}

TEST(ProjectJsonPost, FailureStoresNothing)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    {
        // A chat table that refuses every row: the last list fails after all others were saved.
        auto db = project.connect();
        // The table is made over a raw connection before the first open, which leaves an existing
        // table in place, so the check is still active when the document is stored. The message's
        // id of 3 violates it.
        db->exec("create table tbl_chat (id integer primary key autoincrement, author text, "
                 "message text, timestamp datetime, check (id < 0))");
    }
    EXPECT_EQ(post(project.path(), R"({"sources": [{"id": 1}], "motifs": [{"id": 2}],
        "chat_messages": [{"id": 3, "message": "x"}]})"),
              refused("Unable to persist project json."));
    auto wrapper = project.open();
    // The source and the motif had been written before the chat message failed, so zero rows here
    // mean that their inserts were rolled back.
    EXPECT_EQ(wrapper->DB()->query("select count(*) from tbl_source").value(0, 0).toInt(), 0);
    EXPECT_EQ(wrapper->DB()->query("select count(*) from tbl_motif").value(0, 0).toInt(), 0);
}

// One key given to two records of a table would keep only one of them: the document is refused
// as a whole and nothing of it is stored.
TEST(ProjectJsonPost, RefusesTwoRecordsOfOneKey)
{
    struct Case
    {
        const char *name;
        // A fragment of the document, placed after the groups list, so it carries no outer braces.
        const char *list;
        bool refused;
    };
    // What counts as a duplicate depends on the table. Two motifs with id 0 each get their own
    // key, but for sources 0 is an ordinary key and may occur once. The ids 2, 1, 2 show that
    // equal keys need not be neighbours. Keys are compared with case, and separately for each
    // table.
    const Case cases[] = {
        {"motif ids", R"("motifs": [{"id": 3, "title": "a"}, {"id": 3, "title": "b"}])", true},
        {"source ids", R"("sources": [{"id": 2}, {"id": 1}, {"id": 2}])", true},
        {"source ids of 0", R"("sources": [{"id": 0}, {"id": 0}])", true},
        {"preference keys", R"("preferences": [{"key": "k", "value": "1"},
                                                 {"key": "k", "value": "2"}])",
         true},
        {"shortcut keys", R"("motif_shortcut_keys": [{"shortcutKey": "1", "motifId": 1},
                                                       {"shortcutKey": "1", "motifId": 2}])",
         true},
        {"chat ids", R"("chat_messages": [{"id": 4}, {"id": 4}])", true},
        {"automatic keys", R"("motifs": [{"id": 0}, {"id": 0}])", false},
        {"keys differing in case", R"("preferences": [{"key": "k"}, {"key": "K"}])", false},
        {"one id in two tables", R"("motifs": [{"id": 1}], "sources": [{"id": 1}])", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new project for each case keeps the row counts below independent of earlier cases.
        TestProject project(Backend::Sqlite);
        TESSARO_REQUIRE_PROJECT(project);
        // The group is valid in every case and serves as a witness: it is stored in tbl_level, so
        // the count there is 1 if the document was accepted and 0 if the duplicate made the whole
        // of it fail.
        const std::string document = std::string(R"({"groups": [{"id": 1}], )") + test.list + "}";
        EXPECT_EQ(post(project.path(), document), test.refused
                                                      ? refused("Unable to persist project json.")
                                                      : ok("Project json persisted successfully."));
        auto wrapper = project.open();
        EXPECT_EQ(wrapper->DB()->query("select count(*) from tbl_level").value(0, 0).toInt(),
                  test.refused ? 0 : 1);
    }
}

TEST(ProjectJsonPost, ReadsDocumentVariants)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    const std::string name = boost::json::serialize(boost::json::value(project.path()));
    // The last "project_json" counts; unknown keys hold any value; null lists are empty; a null
    // record is the zero record; the name may come last; a repeated field keeps its last value.
    const std::string body = R"({"project_json": [1], "project_json": {
        "extra": {"deep": [1, {"x": null}]},
        "motifs": null,
        "sources": [{"id": 4, "unknown": [{"a": 1}], "title": "first", "TITLE": "second"}, null],
        "memos": [{"id": 1, "content": "x"}], "memos": [{"id": 2}],
        "chat_messages": [{"id": 7, "message": "m", "timestamp": "2020-03-01T14:05:09Z"}]},
        "name": )" + name + "}";
    EXPECT_EQ(ConvertProjectFromJSON(body).toJsonText(), ok("Project json persisted successfully."));
    const auto back = documentOf(ConvertProjectToJSON(project.path()));
    // "title" and "TITLE" are the same field, so "second" wins. The null entry is stored as a
    // source of its own with id 0 and no title.
    EXPECT_EQ(boost::json::serialize(back.at("sources")),
              R"([{"id":4,"author":"","icon":"","title":"second",)"
              R"("timestamp":"0001-01-01T00:00:00Z"},{"id":0,"author":"","icon":"",)"
              R"("title":null,"timestamp":"0001-01-01T00:00:00Z"}])");
    // A repeated list replaces the earlier one instead of adding to it: memo 1 is dropped and memo
    // 2 alone remains.
    EXPECT_EQ(back.at("memos").as_array().size(), 1u);
    EXPECT_EQ(back.at("memos").as_array()[0].at("id").as_int64(), 2);
    EXPECT_EQ(boost::json::serialize(back.at("chat_messages")),
              R"([{"id":7,"author":"","message":"m","timestamp":"2020-03-01T14:05:09Z"}])");

    // A document of the wrong shape gives an empty result rather than an exception, both when the
    // top level is an array and when a single field has the wrong type.
    EXPECT_FALSE(TessaroProject::fromJson("[]"));
    EXPECT_FALSE(TessaroProject::fromJson("{\"groups\": [{\"description\": 1}]}"));
    const auto document = TessaroProject::fromJson(R"({"Groups": [{"ID": 3}]})");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->groups.size(), 1u);
    EXPECT_EQ(document->groups[0].ID, 3);
}

namespace {

// Holds no state; it exists to run the test below once for each backend.
class ProjectDocument : public ::testing::TestWithParam<Backend>
{};

} // namespace

TEST_P(ProjectDocument, PersistThenLoadGivesTheSameDocument)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    // Gives values that the two backends could easily treat differently: a time with six
    // fractional digits, the finest that PostgreSQL keeps, a non-ASCII letter, a line break,
    // nulls, and both boolean values.
    const auto document = TessaroProject::fromJson(R"({
        "highlights": [{"id": 1, "author": "ann", "questionId": 1, "motifId": 2, "sourceId": 3,
                        "start": 0, "length": 5, "timestamp": "2020-03-01T14:05:09.123456Z"}],
        "group_motifs": [{"id": 1, "groupId": 1, "motifId": 2}],
        "groups": [{"id": 1, "description": "G"}],
        "memos": [{"id": 1, "content": null, "sourceId": 3}],
        "preferences": [{"key": "___single_question", "value": "1"}],
        "question_answers": [{"id": 1, "answer": "x\u00e9\n", "questionId": 1, "sourceId": 3}],
        "questions": [{"id": 1, "question": "Q", "questionOrder": 1}],
        "motif_shortcut_keys": [{"shortcutKey": "F1", "motifId": 2}],
        "motifs": [{"id": 2, "color": "#ff00ff", "parentMotifId": -1, "title": null}],
        "sources": [{"id": 3, "title": "S"}],
        "source_metadatas": [{"id": 1, "keyId": 1, "sourceId": 3, "valueId": 1}],
        "source_metadata_keys": [{"id": 1, "key": "k", "multipleChoice": true,
                                  "sortValuesAlphabetically": false}],
        "source_metadata_values": [{"id": 1, "keyId": 1, "value": "v"}],
        "chat_messages": [{"id": 5, "message": "hello"}]})");
    ASSERT_TRUE(document);
    auto wrapper = project.open();
    ASSERT_FALSE(document->Persist(*wrapper->DB()));
    TessaroProject loaded;
    loaded.Load(*wrapper->DB());
    // Works on a copy, so the original document can be stored a second time unchanged.
    TessaroProject expected = *document;
    // The document gives its highlight no colour, but Load fills it in from motif 2, so the
    // expected value has to be adjusted before comparing.
    expected.highlights[0].Color = "#ff00ff";
    EXPECT_EQ(loaded.toJson(), expected.toJson());

    // Stored again: rows are overwritten, not added.
    ASSERT_FALSE(document->Persist(*wrapper->DB()));
    // Loads into the object that is already filled: Load must replace its lists, as appending
    // would double each record and break the comparison.
    loaded.Load(*wrapper->DB());
    EXPECT_EQ(loaded.toJson(), expected.toJson());
}

// Here backendName turns the parameter into the readable part of each test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, ProjectDocument,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);
