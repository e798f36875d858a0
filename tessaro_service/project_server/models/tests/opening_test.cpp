/*
 * Checks what opening and closing a project through the wrapper does: the schema a new project
 * gets, the columns and indexes an older one gains, and the state left by success, failure and
 * close. The parameterised tests run against both SQLite and PostgreSQL, while the plain suites
 * each target one backend. A test builds its own TestProject, passes the require macro, and then
 * opens the project through project.open() or a wrapper made from its settings. Open and Close
 * return an Error that is true on failure, so EXPECT_FALSE around such a call means that it
 * succeeded.
 */
#include "testproject.h"

#include "databaseerror.h"
#include "motif.h"
#include "recordmapping.h"
#include "sourcemetadatakey.h"
#include "uuidtext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

// Compared for equality with the objects found in the database, so an unexpected extra table fails
// the test just as a missing one does. A table added to the schema has to be added here too.
const std::set<std::string> AllTables = {
    "tbl_chat",
    "tbl_highlight",
    "tbl_level",
    "tbl_level_motif",
    "tbl_memo",
    "tbl_motif",
    "tbl_motif_shortcut_key",
    "tbl_preference",
    "tbl_question",
    "tbl_question_answer",
    "tbl_source",
    "tbl_source_metadata",
    "tbl_source_metadata_key",
    "tbl_source_metadata_value",
};
const std::set<std::string> AllViews = {
    "v_highlight",         "v_highlight_overlap", "v_highlight_query", "v_metadata_key_occurrences",
    "v_metadata_overview", "v_motif_hierarchy",
};

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which is why the caller checks for a non-empty result before comparing.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Opening : public ::testing::TestWithParam<Backend>
{};

} // namespace

TEST_P(Opening, NewProjectHasAllTablesAndViews)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    ASSERT_TRUE(wrapper->DB());
    EXPECT_EQ(wrapper->Status(), "open");
    EXPECT_EQ(wrapper->Name(), project.path());
    const bool pg = GetParam() == Backend::Postgres;
    // A PostgreSQL project is known by the UUID that names its database; a SQLite project is known
    // by its path and reports the nil UUID.
    EXPECT_EQ(tessaro::uuidText(wrapper->UUID()),
              pg ? project.uuid() : "00000000-0000-0000-0000-000000000000");

    Database &db = *wrapper->DB();
    EXPECT_EQ(TestProject::objects(db, "table"), AllTables);
    EXPECT_EQ(TestProject::objects(db, "view"), AllViews);

    // Column order and declared types, one table of each shape.
    const std::vector<std::string> chat
        = pg ? std::vector<std::string>{"id bigint", "author text", "message text",
                                        "timestamp timestamp with time zone"}
             : std::vector<std::string>{"id integer", "author varchar(255)", "message varchar(255)",
                                        "timestamp datetime"};
    EXPECT_EQ(TestProject::columns(db, "tbl_chat"), chat);
    const std::vector<std::string> key
        = pg ? std::vector<std::string>{"keyId bigint", "key text", "multipleChoice boolean",
                                        "sortValuesAlphabetically boolean"}
             : std::vector<std::string>{"keyId bigint", "key varchar(255)", "multipleChoice bool",
                                        "sortValuesAlphabetically bool"};
    EXPECT_EQ(TestProject::columns(db, "tbl_source_metadata_key"), key);
    EXPECT_EQ(TestProject::columns(db, "tbl_question"),
              (std::vector<std::string>{"questionId bigint",
                                        pg ? "question text" : "question varchar(255)",
                                        "questionOrder integer"}));
    EXPECT_EQ(TestProject::columns(db, "tbl_level_motif"),
              (std::vector<std::string>{pg ? "id bigint" : "id integer", "level bigint",
                                        "motifId bigint"}));

    // The automatic key of the chat table works.
    db.exec("insert into tbl_chat (author, message) values (?, ?)", {"a", "hello"});
    // The insert leaves out id, so the 1 comes from the table's own key generation. In SQLite this
    // needs a primary key declared exactly as integer; a bigint key would not be filled in.
    EXPECT_EQ(db.query("select id from tbl_chat").value(0, 0).toInt(), 1);

    // A second open re-creates the views: still exactly six, and the same tables.
    auto again = project.open();
    EXPECT_EQ(TestProject::objects(*again->DB(), "view"), AllViews);
    EXPECT_EQ(TestProject::objects(*again->DB(), "table"), AllTables);
    // Two wrappers hold the project open at the same time here, and closing one must not disturb
    // the other.
    EXPECT_FALSE(again->Close());
    EXPECT_FALSE(wrapper->Close());
    EXPECT_EQ(wrapper->Status(), "close");
    // Close also resets the name, the UUID and the handle. A second Close has nothing left to
    // release and still counts as success.
    EXPECT_EQ(wrapper->Name(), "");
    EXPECT_TRUE(wrapper->UUID().is_nil());
    EXPECT_FALSE(wrapper->DB());
    EXPECT_FALSE(wrapper->Close());
    EXPECT_EQ(wrapper->Status(), "close");
}

TEST_P(Opening, OlderFileGainsMissingColumns)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    {
        auto db = project.connect();
        // The old layout has six columns. Mixed-case names are quoted because PostgreSQL folds
        // unquoted ones to lower case. The block ends the raw connection before the wrapper opens
        // the project.
        db->exec("create table tbl_motif (\"motifId\" bigint, author text, color text, "
                 "\"parentMotifId\" bigint, x bigint, y bigint)");
        db->exec("insert into tbl_motif values (3, 'ann', '#ff0000', -1, 4, 5)");
        db->exec("create table tbl_source_metadata_key (\"keyId\" bigint, key text)");
        db->exec("insert into tbl_source_metadata_key values (7, 'age')");
    }
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    const auto columns = TestProject::columns(db, "tbl_motif");
    // Six old columns plus three added ones make nine. The additions go to the end, so they start
    // at index 6; just the names are compared, as the declared types differ between the backends.
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_EQ(columns[6].substr(0, 11), "description");
    EXPECT_EQ(columns[8].substr(0, 9), "timestamp");

    const auto motifs = readRecords<Motif>(db.query("select * from tbl_motif"));
    ASSERT_EQ(motifs.size(), 1u);
    // The row written before the upgrade keeps its values, and the added columns hold no value for
    // it; an absent timestamp reads as the zero time.
    EXPECT_EQ(motifs[0].ID, 3);
    EXPECT_EQ(motifs[0].Color, "#ff0000");
    EXPECT_FALSE(motifs[0].Title);
    EXPECT_FALSE(motifs[0].Description);
    EXPECT_TRUE(motifs[0].Timestamp.isZero());

    const auto keys = readRecords<SourceMetadataKey>(
        db.query("select * from tbl_source_metadata_key"));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Key, "age");
    EXPECT_FALSE(keys[0].MultipleChoice);
    EXPECT_FALSE(keys[0].SortValuesAlphabetically);

    // Saves find their row by the plain key column of a table: older tables gain an index on it.
    const std::string indexSql
        = db.isPostgres() ? "select 1 from pg_indexes where schemaname = current_schema() "
                            "and tablename = ? and indexname = ?"
                          : "select 1 from sqlite_master where type = 'index' and tbl_name = ? "
                            "and name = ?";
    for (const std::string table : {"tbl_source_metadata_key", "tbl_question_answer", "tbl_source"})
        EXPECT_EQ(db.query(indexSql, {table, table + "_by_key"}).rowCount(), 1u) << table;
}

TEST_P(Opening, SecondOpenClosesTheFirstProject)
{
    TestProject first(GetParam());
    TestProject second(GetParam());
    TESSARO_REQUIRE_PROJECT(first);
    TESSARO_REQUIRE_PROJECT(second);
    auto wrapper = NewDBWrapper(first.settings());
    ASSERT_FALSE(wrapper->Open(first.path(), first.uuid()));
    // A copy of the handle, kept so that the first database can still be examined after the
    // wrapper has moved on to the second.
    const auto firstDb = wrapper->DB();
    ASSERT_FALSE(wrapper->Open(second.path(), second.uuid()));
    EXPECT_EQ(wrapper->Name(), second.path());
    EXPECT_NE(wrapper->DB(), firstDb);
    EXPECT_FALSE(firstDb->isOpen());
    try {
        firstDb->query("select 1");
        // Reached only if the query returns normally, so a closed handle that silently answers
        // fails the test.
        ADD_FAILURE() << "a closed handle answered";
    } catch (const DatabaseError &e) {
        EXPECT_STREQ(e.what(), "sql: database is closed");
    }
}

TEST_P(Opening, CloseOfNewWrapperSucceeds)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = NewDBWrapper(project.settings());
    EXPECT_EQ(wrapper->Status(), "close");
    EXPECT_EQ(wrapper->Driver(), project.settings().driver);
    EXPECT_FALSE(wrapper->Close());
    EXPECT_EQ(wrapper->Status(), "close");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Opening, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

TEST(OpeningPostgres, MissingDatabaseFailsAndIsNotCreated)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    const std::string missing = "8f7c1d52-2b9e-4c55-9e0c-6a1f2f0b9d11";
    auto wrapper = NewDBWrapper(project.settings());
    const Error error = wrapper->Open("", missing);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("does not exist"), std::string::npos) << *error;
    EXPECT_EQ(wrapper->Status(), "failure");
    EXPECT_FALSE(wrapper->DB());
    // Looks in the server's catalogue over a separate connection to the existing project database,
    // because the failed wrapper has no handle to ask.
    auto db = project.connect();
    EXPECT_TRUE(db->query("select 1 from pg_database where datname = ?", {missing}).empty());
}

TEST(OpeningPostgres, SettingsCannotAddConnectionParameters)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    DatabaseSettings settings = project.settings();
    // Unquoted, this would log in as the real user to another database.
    settings.user += "' dbname='postgres";
    // Puts a backslash directly before the quote: within a quoted connection value both characters
    // need escaping, and escaping just one of them would end the value early.
    settings.password = "s3cret\\' sslmode='disable";
    auto wrapper = NewDBWrapper(settings);
    const Error error = wrapper->Open("", project.uuid());
    ASSERT_TRUE(error);
    // The error text goes back to the caller and must not contain the password.
    EXPECT_EQ(error->find("s3cret"), std::string::npos) << *error;
    EXPECT_EQ(wrapper->Status(), "failure");
}

TEST(OpeningPostgres, EmptyUuidOpensNoDatabase)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = NewDBWrapper(project.settings());
    // The path does not replace the UUID on this backend. The empty name has to be refused before
    // connecting, since libpq would otherwise fall back to a database named after the user.
    EXPECT_TRUE(wrapper->Open(project.path(), ""));
    EXPECT_EQ(wrapper->Status(), "failure");
    EXPECT_FALSE(wrapper->DB());
}

TEST(OpeningPostgres, UuidTextNamesTheDatabaseInCanonicalForm)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    std::string upper = project.uuid();
    // The cast is needed because std::toupper is undefined for negative char values.
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto wrapper = NewDBWrapper(project.settings());
    // Database names are case-sensitive, so this upper-case text in braces finds the database only
    // if it is first brought to the lower-case form without braces.
    ASSERT_FALSE(wrapper->Open("", "{" + upper + "}"));
    EXPECT_EQ(tessaro::uuidText(wrapper->UUID()), project.uuid());
}

TEST(OpeningSqlite, UnusableFileFailsAndStaysUnchanged)
{
    struct Case
    {
        const char *name;
        bool readOnly;
        std::string content; // empty: a valid project made by a first open
    };
    // The second file has no SQLite header at all. The third starts with 15 matching characters
    // but ends after 55 bytes, short of the 100-byte header.
    const Case cases[] = {
        {"read-only project", true, ""},
        {"not a database", false, std::string(8192, 'x')},
        {"truncated header", false, std::string("SQLite format 3") + std::string(40, '\x7f')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestProject project(Backend::Sqlite);
        TESSARO_REQUIRE_PROJECT(project);
        if (c.content.empty()) {
            EXPECT_FALSE(project.open()->Close());
        } else {
            std::ofstream(project.path(), std::ios::binary) << c.content;
        }
        const std::string before = fileBytes(project.path());
        // Without this check, two failed reads would compare as equal at the end.
        ASSERT_FALSE(before.empty());

        auto wrapper = NewDBWrapper(project.settings());
        Error error;
        if (c.readOnly) {
            ASSERT_EQ(chmod(project.path().c_str(), 0444), 0);
            // Lets another user enter the folder and reach the file, but not write in it.
            ASSERT_EQ(chmod(project.folder().c_str(), 0755), 0);
            // The superuser may write any file; act as an ordinary user for the open.
            const bool root = geteuid() == 0;
            if (root) {
                // Changes the effective user alone, so the process can return to root right after
                // the open.
                ASSERT_EQ(seteuid(65534), 0);
            }
            error = wrapper->Open(project.path(), "");
            if (root) {
                ASSERT_EQ(seteuid(0), 0);
            }
        } else {
            error = wrapper->Open(project.path(), "");
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(wrapper->Status(), "failure");
        EXPECT_FALSE(wrapper->DB());
        EXPECT_EQ(fileBytes(project.path()), before);
    }
}

TEST(OpeningSqlite, FileInMissingFolderFails)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = NewDBWrapper(project.settings());
    // SQLite can create a missing file but not a missing folder.
    const Error error = wrapper->Open(project.folder() + "/missing/project.tpj", "");
    ASSERT_TRUE(error);
    EXPECT_EQ(wrapper->Status(), "failure");
    EXPECT_EQ(wrapper->Name(), "");
}
